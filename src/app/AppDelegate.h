#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QApplication;
class QMenu;
class QSystemTrayIcon;

namespace graphs {
class EventMonitor;
class StatusViewController;
}  // namespace graphs

namespace ui {
class MainQueuePump;
}  // namespace ui

namespace app {

class MainWindow;
class Popover;
class SingleInstance;

// The application's delegate: the tray item with its popover of graphs, the monitor that
// closes the popover on a click elsewhere, the dock menu, reopening the main window, the
// link actions, and the one main-queue pump for the whole run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    std::unique_ptr<graphs::EventMonitor> eventMonitor;
    QMenu* dockMenu() const { return dockMenu_.get(); }

    void applicationDidFinishLaunching();
    QMenu* applicationDockMenu() const { return dockMenu(); }
    // Brings every "mainWindow" forward unless a window is visible; answers true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillTerminate() {}
    // A later launch handed over: the main window is shown, restored, raised and asked to
    // become active with the launch's token, whether or not a window is visible.
    void launchedAgain(const QByteArray& activationToken);
    // Whether one of our ordinary windows (not the popover) is on screen.
    static bool hasVisibleWindows();

    QSystemTrayIcon* statusItem() const { return statusItem_; }
    Popover* popover() const;
    graphs::StatusViewController* statusViewController() const;
    ui::MainQueuePump* pump() const { return pump_; }

    // The window the storyboard made, owned by the delegate.
    void setMainWindow(MainWindow* window);
    MainWindow* mainWindow() const;

    // Start-up: names, catalogue check, one instance per user, storyboard, window, tray.
    // The launch's activation token is read before the application object takes it away.
    static int run(QApplication& application, const QByteArray& launchToken = {});

public slots:
    void showPopover();
    void closePopover();
    void togglePopover();
    void closeApp() {}
    void helpAction();
    void feedbackAction();
    void checkForUpdateAction();
    void whatsNewAction();
    void fackbookAction();

private:
    void buildTrayMenu();

    ui::MainQueuePump* pump_ = nullptr;
    QSystemTrayIcon* statusItem_ = nullptr;
    QPointer<Popover> popover_;
    std::unique_ptr<QMenu> dockMenu_;
    std::unique_ptr<QMenu> trayMenu_;
    QPointer<MainWindow> window_;
    // When the monitor last closed the popover: the tray click that caused it must not
    // open it again at once.
    QElapsedTimer closedByMonitor_;
};

}  // namespace app
