#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ui {
class BaseViewController;
}  // namespace ui

namespace app {

// The tray item's popover: a frameless tool window around its content controller's view.
// Not a Qt::Popup, which would close on any click, also on our own windows.
class Popover : public QWidget {
    Q_OBJECT
public:
    explicit Popover(QWidget* parent = nullptr);

    void setContentViewController(ui::BaseViewController* controller);
    ui::BaseViewController* contentViewController() const { return content_; }

    bool isShown() const { return isVisible(); }
    // Opens below `anchor` (the tray icon's box in screen coordinates), or at the cursor when
    // the desktop reports none; always kept on the screen.
    void showRelativeTo(const QRect& anchor);
    void performClose();

    // Where the popover goes for an anchor on a screen whose usable area is `screen`.
    static QPoint placement(const QRect& anchor, const QPoint& cursor, const QSize& size, const QRect& screen);

protected:
    // Escape closes it, as it would a menu.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<ui::BaseViewController> content_;
};

}  // namespace app
