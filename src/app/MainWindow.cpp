/*
 * Provides a window without a system title bar and replaces what the bar would do. The layout
 * leaves a margin of resizeEdge around the content, where presses start a system resize and
 * hovering changes the cursor; presses elsewhere that no control took move the window. Both mouse
 * handlers rely on edgesAt(), so cursor and gesture agree.
 */
#include "app/MainWindow.h"

#include "app/ViewController.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace app {

MainWindow::MainWindow(ViewController* content, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), content_(content) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Dustpan"));
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(resizeEdge, resizeEdge, resizeEdge, resizeEdge);
    if (content_) {
        // The window now owns the controller, and the layout makes the view a child of the window.
        content_->setParent(this);
        layout->addWidget(content_->view());
    }
    auto* quit = new QAction(QStringLiteral("Quit"), this);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    addAction(quit);
    resize(1280, 820);
    setMinimumSize(1000, 680);
}

MainWindow::~MainWindow() = default;

bool MainWindow::isTitleHidden() const { return windowFlags().testFlag(Qt::FramelessWindowHint); }

void MainWindow::setTitleHidden(bool hidden) {
    // Changing the flags re-creates a shown window; leave it alone when nothing changes.
    if (isTitleHidden() == hidden) return;
    // Read before the flag changes, because changing it hides a shown window.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, hidden);
    if (wasVisible) show();
}

Qt::Edges MainWindow::edgesAt(const QPoint& position) const {
    Qt::Edges edges;
    // A maximised or full-screen window has no edges to drag, so a press there counts as a move.
    if (isMaximized() || isFullScreen()) return edges;
    if (position.x() < resizeEdge) edges |= Qt::LeftEdge;
    // With a width of 1280, the right strip starts at 1280 - resizeEdge. A corner lies in two
    // strips and returns both edges.
    if (position.x() >= width() - resizeEdge) edges |= Qt::RightEdge;
    if (position.y() < resizeEdge) edges |= Qt::TopEdge;
    if (position.y() >= height() - resizeEdge) edges |= Qt::BottomEdge;
    return edges;
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that no control took end up here: on an edge they resize, elsewhere they move.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        const QPoint at = mapFromGlobal(event->globalPosition().toPoint());
        const Qt::Edges edges = edgesAt(at);
        if (edges) {
            lastGesture_ = Gesture::Resize;
            lastEdges_ = edges;
            windowHandle()->startSystemResize(edges);
            event->accept();
            return;
        }
        if (movable_) {
            lastGesture_ = Gesture::Move;
            lastEdges_ = {};
            windowHandle()->startSystemMove();
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    // Corners are tested first, since the single-edge tests below would also match them: left plus
    // top would get the horizontal cursor.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

}  // namespace app
