#include "app/AppDelegate.h"

#include "app/MainQueuePump.h"
#include "app/MainStoryboard.h"
#include "app/MainWindow.h"

#include <QApplication>

namespace app {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), pump_(new MainQueuePump(platform::MainQueue::shared(), std::chrono::milliseconds(4), this)) {}

AppDelegate::~AppDelegate() { delete window_; }

void AppDelegate::applicationDidFinishLaunching() {}

int AppDelegate::run(QApplication& application) {
    QApplication::setApplicationName(QStringLiteral("Dustpan"));
    QGuiApplication::setDesktopFileName(QStringLiteral("dustpan"));
    registerMainStoryboard();
    AppDelegate delegate;
    delegate.window_ = instantiateMainWindow();
    delegate.applicationDidFinishLaunching();
    if (delegate.window_) delegate.window_->show();
    return application.exec();
}

}  // namespace app
