/*
 * Builds the main window through the registered storyboard and gives tests a null-tolerant way
 * down to its content and tab controllers. The tab and run registries are shared state, reset
 * before the window is built and after it is deleted, so two harnesses must not overlap.
 */
#include "guisupport/MainWindowHarness.h"

#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "app/RunRegistry.h"
#include "app/TabViewController.h"
#include "app/TabViewSwitchController.h"
#include "app/ViewController.h"

#include <QTest>

namespace guitest {

MainWindowHarness::MainWindowHarness() {
    app::TabViewController::setAnimationDuration(0);
    app::TabViewSwitchController::resetRegistry();
    app::RunRegistry::shared().reset();
    app::registerMainStoryboard();
    window_ = app::instantiateMainWindow();
}

MainWindowHarness::~MainWindowHarness() {
    // The window goes before the resets, so its teardown still meets the registries it lived with.
    delete window_;
    app::TabViewSwitchController::resetRegistry();
    app::RunRegistry::shared().reset();
}

app::ViewController* MainWindowHarness::content() const { return window_ ? window_->contentViewController() : nullptr; }

app::TabViewController* MainWindowHarness::tabs() const {
    return content() ? content()->getTabViewController() : nullptr;
}

const QList<app::BaseViewController*>& MainWindowHarness::tabChildren() const {
    // Static, so the returned reference stays valid when there are no tabs.
    static const QList<app::BaseViewController*> none;
    return tabs() ? tabs()->childViewControllers() : none;
}

void MainWindowHarness::show() const {
    if (!window_) return;
    window_->show();
    (void)QTest::qWaitForWindowExposed(window_);
}

}  // namespace guitest
