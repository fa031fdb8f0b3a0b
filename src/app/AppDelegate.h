#pragma once

#include <QObject>

class QApplication;

namespace app {

class MainQueuePump;
class MainWindow;

// The application's delegate: makes the window from the storyboard and owns the one main
// queue pump for the whole run.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    MainWindow* mainWindow() const { return window_; }

    // Start-up: the application's names, the storyboard, the window; runs the event loop.
    static int run(QApplication& application);

private:
    MainQueuePump* pump_ = nullptr;
    MainWindow* window_ = nullptr;
};

}  // namespace app
