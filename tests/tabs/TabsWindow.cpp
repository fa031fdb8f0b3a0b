/*
 * Fills a temporary home with known files, points modules 1 and 2 of the shared catalogue at
 * folders in it, then shows a main window over them. The catalogue is state shared by the whole
 * process, so the constructor keeps a copy and the destructor puts it back after pending work is
 * delivered and the window is gone. The accessors reach tabs through the harness or the static
 * identifier registry.
 */
#include "TabsWindow.h"

#include "app/MainWindow.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "tabs/DashboardViewController.h"
#include "tabs/OverviewViewController.h"

#include <ctime>

namespace tabstest {

namespace {

engine::Category category(const std::string& type, const std::string& url) {
    engine::Category c;
    c.title = type;
    c.type = type;
    c.url = engine::FolderUrl(url, "Folder", 0);
    return c;
}

}  // namespace

TabsWindow::TabsWindow() : scopedHome_(home_.path()), savedCatalogue_(engine::ModuleInfo::modules()) {
    home_.write("junk/a.log", std::string(100, 'a'));
    home_.write("junk/b.log", std::string(2000, 'b'));
    home_.writeSized("docs/big.bin", 6 * 1024 * 1024);
    home_.write("docs/old.txt", "old");
    home_.setMtime("docs/old.txt", std::time(nullptr) - 2 * 365 * 86400);

    std::vector<engine::Module>& catalogue = engine::ModuleInfo::modules();
    catalogue[1].categories = {category("Folder", platform::FileUrl::fromPath(home_ / "junk"))};
    catalogue[2].categories = {category("Photo", ""), category("Folder", platform::FileUrl::fromPath(home_ / "none"))};

    // The window copies the catalogue when it is made.
    pump_ = std::make_unique<ui::MainQueuePump>();
    harness_ = std::make_unique<guitest::MainWindowHarness>();
    harness_->window()->resize(1200, 800);
    harness_->show();
}

TabsWindow::~TabsWindow() {
    // Every scan finishes and delivers before the window and the catalogue go.
    platform::GlobalQueue::waitIdle();
    // Drained by hand, since no event loop turn runs in this destructor to let the pump deliver.
    platform::MainQueue::shared().drain();
    harness_.reset();
    pump_.reset();
    engine::ModuleInfo::modules() = savedCatalogue_;
}

ui::TabViewSwitchController* TabsWindow::tab(const QString& identifier) const {
    // The registry maps an identifier to a position among the tab controller's children, and
    // value() gives null for a position past the end.
    auto found = ui::TabViewSwitchController::vcDict.constFind(identifier);
    if (found == ui::TabViewSwitchController::vcDict.constEnd()) return nullptr;
    return qobject_cast<ui::TabViewSwitchController*>(tabs().childViewControllers().value(*found));
}

tabs::DashboardViewController& TabsWindow::dashboard() const {
    return *harness_->tab<tabs::DashboardViewController>(0);
}

tabs::OverviewViewController& TabsWindow::overview() const {
    // Reached as the module list reaches it, which gives it its identifier and module.
    dashboard().switchTabTo(QStringLiteral("systemJunkOverview"));
    return *harness_->tab<tabs::OverviewViewController>(1);
}

}  // namespace tabstest
