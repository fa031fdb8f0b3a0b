#pragma once

#include <QPointer>
#include <QWidget>

namespace app {

class ViewController;

// The main window ("mainWindow"): frameless, with the content controller's view inside a
// thin edge that resizes it; dragging the background moves it. Both go through the window
// system (startSystemMove / startSystemResize), which works on X11 and Wayland alike.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int resizeEdge = 5;

    explicit MainWindow(ViewController* content, QWidget* parent = nullptr);
    ~MainWindow() override;

    ViewController* contentViewController() const { return content_; }

    bool isTitleHidden() const;
    void setTitleHidden(bool hidden);
    bool isMovableByWindowBackground() const { return movable_; }
    void setMovableByWindowBackground(bool movable) { movable_ = movable; }

    // The window edges under a point of the window (none inside the content).
    Qt::Edges edgesAt(const QPoint& position) const;

    // What the last press that reached the window asked of the window system: a move, or a
    // resize from these edges.
    enum class Gesture { None, Move, Resize };
    Gesture lastGesture() const { return lastGesture_; }
    Qt::Edges lastResizeEdges() const { return lastEdges_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ViewController* content_;
    bool movable_ = false;
    Gesture lastGesture_ = Gesture::None;
    Qt::Edges lastEdges_;
};

}  // namespace app
