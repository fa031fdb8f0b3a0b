/*
 * Builds the main window from the storyboard for one test and clears the process-wide state on
 * both sides of it. The accessors walk from window to content to tabs.
 */
#include "guisupport/MainWindowHarness.h"

#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "ui/RunRegistry.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "app/ViewController.h"

#include <QTest>

namespace guitest {

MainWindowHarness::MainWindowHarness() {
    // Shared state is cleared before the window is built, so it starts without tabs or runs left
    // by an earlier test.
    ui::TabViewController::setAnimationDuration(0);
    ui::TabViewSwitchController::resetRegistry();
    ui::RunRegistry::shared().reset();
    app::registerMainStoryboard();
    window_ = app::instantiateMainWindow();
}

MainWindowHarness::~MainWindowHarness() {
    // The window goes first, so the registries are cleared after its destruction has finished.
    delete window_;
    ui::TabViewSwitchController::resetRegistry();
    ui::RunRegistry::shared().reset();
}

app::ViewController* MainWindowHarness::content() const { return window_ ? window_->contentViewController() : nullptr; }

ui::TabViewController* MainWindowHarness::tabs() const {
    return content() ? content()->getTabViewController() : nullptr;
}

const QList<ui::BaseViewController*>& MainWindowHarness::tabChildren() const {
    // Static because a reference is returned: a local list would be gone at the caller.
    static const QList<ui::BaseViewController*> none;
    return tabs() ? tabs()->childViewControllers() : none;
}

void MainWindowHarness::show() const {
    if (!window_) return;
    window_->show();
    (void)QTest::qWaitForWindowExposed(window_);
}

}  // namespace guitest
