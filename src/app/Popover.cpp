/*
 * Shows a controller's view in a frameless window placed beside an anchor or the cursor. The
 * controller is set first; its view is fetched and put in the layout at the first showing. Each
 * showing then sizes the window to its content, places it within the usable screen area and
 * activates it. Closing only hides it, so the view is kept for the next time.
 */
#include "app/Popover.h"

#include "ui/BaseViewController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

Popover::Popover(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("popover"));
    setWindowTitle(QStringLiteral("Dustpan statistics"));
    setAccessibleName(QStringLiteral("Dustpan machine statistics"));
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side keeps the content off the border that the style sheet draws.
    layout->setContentsMargins(1, 1, 1, 1);
    // A thin frame, so the window is told from what lies under it.
    setStyleSheet(QStringLiteral("app--Popover { background: white; border: 1px solid #b8b8b8; }"));
    setAttribute(Qt::WA_StyledBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

void Popover::setContentViewController(ui::BaseViewController* controller) {
    content_ = controller;
    // A controller that already has a parent keeps it, and with it its lifetime.
    if (controller && !controller->parent()) controller->setParent(this);
}

QPoint Popover::placement(const QRect& anchor, const QPoint& cursor, const QSize& size, const QRect& screen) {
    QPoint at;
    if (anchor.isValid() && !anchor.isEmpty()) {
        at = QPoint(anchor.x() + anchor.width() / 2 - size.width() / 2, anchor.y() + anchor.height());
        // A panel at the bottom of the screen: open above the icon instead.
        if (at.y() + size.height() > screen.y() + screen.height()) at.setY(anchor.y() - size.height());
    } else {
        at = QPoint(cursor.x() - size.width() / 2, cursor.y() + 8);
        if (at.y() + size.height() > screen.y() + screen.height()) at.setY(cursor.y() - 8 - size.height());
    }
    // With the screen starting at 0, an anchor at x 100, 24 wide, and a popover 300 wide give 100
    // + 12 - 150 = -38, moved to 0. The inner max keeps the upper bound from falling below the
    // lower one when the popover is larger than the screen, which then lines up with the left or
    // top edge.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return at;
}

void Popover::showRelativeTo(const QRect& anchor) {
    if (content_ && layout()->count() == 0) layout()->addWidget(content_->view());
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : cursor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The graphs' own size, not adjustSize's cap at two thirds of the screen.
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted);
    resize(wanted.boundedTo(area.size()));
    // The size is read after the resize, so the placement works with the bounded size.
    move(placement(anchor, cursor, size(), area));
    show();
    raise();
    // Active, so that the application losing activation tells of a click elsewhere.
    activateWindow();
}

void Popover::performClose() { hide(); }

void Popover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        performClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace app
