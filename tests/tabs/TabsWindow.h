#pragma once

#include "ui/MainQueuePump.h"
#include "engine/Module.h"
#include "guisupport/MainWindowHarness.h"
#include "support/TempDir.h"

#include "ui/BaseViewController.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

namespace app {
class MainWindow;
}  // namespace app

namespace ui {
class TabViewController;
class TabViewSwitchController;
}  // namespace ui

namespace tabs {
class DashboardViewController;
class OverviewViewController;
}  // namespace tabs

namespace tabstest {

// The whole main window over a fixture home and a fixture catalogue of five entries:
// module 1 one folder of two files, module 2 a "Photo" category and a missing folder (half
// its share each), module 3 the large-and-old-files walk of the fixture home, whose two
// top-level folders give it two exact halves.
class TabsWindow {
public:
    TabsWindow();
    ~TabsWindow();
    TabsWindow(const TabsWindow&) = delete;
    TabsWindow& operator=(const TabsWindow&) = delete;

    app::MainWindow& window() const { return *harness_->window(); }
    ui::TabViewController& tabs() const { return *harness_->tabs(); }
    tabs::DashboardViewController& dashboard() const;
    // The module-1 overview of the layout, switched to (so its view is loaded).
    tabs::OverviewViewController& overview() const;
    // The tab registered under `identifier`, or null.
    ui::TabViewSwitchController* tab(const QString& identifier) const;

    const testsupport::TempDir& home() const { return home_; }

private:
    testsupport::TempDir home_;
    testsupport::ScopedHome scopedHome_;
    std::vector<engine::Module> savedCatalogue_;
    std::unique_ptr<ui::MainQueuePump> pump_;
    std::unique_ptr<guitest::MainWindowHarness> harness_;
};

// A controller's widget by its outlet name, read from the built view as a user would see it.
template <typename T>
T* outlet(ui::BaseViewController& controller, const char* name) {
    T* widget = controller.view()->findChild<T*>(QLatin1String(name));
    if (!widget) ADD_FAILURE() << "no outlet " << name;
    return widget;
}

// Runs the event loop until `pred` holds (at most 30 s); a wait for events, never a timing.
template <typename Pred>
bool runUntil(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pred() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

}  // namespace tabstest
