/*
 * Describes the controller tree as named factories and builds the main window from it. Each
 * factory makes its own controller and asks the storyboard by name for the children, so asking for
 * "ViewController" builds the frame, the tabs and the toolbar in turn. Registration has to come
 * before the first request.
 */
#include "app/MainStoryboard.h"

#include "app/ContainerViewController.h"
#include "app/MainWindow.h"
#include "ui/Storyboard.h"
#include "ui/TabViewController.h"
#include "app/ToolBarViewController.h"
#include "app/ViewController.h"
#include "graphs/StatusViewController.h"
#include "tabs/DashboardViewController.h"
#include "tabs/DetailViewController.h"
#include "tabs/MoreToolViewController.h"
#include "tabs/OverviewViewController.h"

namespace app {

namespace {

ui::BaseViewController* make(const char* identifier) {
    return ui::Storyboard::main().instantiateController(QLatin1String(identifier));
}

// A name that yields no controller is skipped, so the parent is built without that child.
void addChild(ui::BaseViewController* parent, const char* identifier) {
    if (ui::BaseViewController* child = make(identifier)) parent->addChildViewController(child);
}

}  // namespace

void registerMainStoryboard() {
    ui::Storyboard& board = ui::Storyboard::main();
    board.registerController(QStringLiteral("DashboardViewController"), [] { return new tabs::DashboardViewController; });
    board.registerController(QStringLiteral("OverviewViewController"), [] { return new tabs::OverviewViewController; });
    board.registerController(QStringLiteral("DetailViewController"), [] { return new tabs::DetailViewController; });
    board.registerController(QStringLiteral("MoreToolViewController"), [] { return new tabs::MoreToolViewController; });
    board.registerController(QStringLiteral("StatusViewController"), [] { return new graphs::StatusViewController; });
    board.registerController(QStringLiteral("ToolBarViewController"), [] { return new ToolBarViewController; });
    // The nested names are looked up when the factory runs, not when it is registered, so the
    // order of the registrations does not matter.
    board.registerController(QStringLiteral("TabViewController"), [] {
        auto* tabs = new ui::TabViewController;
        // Children are added in this order, the dashboard first.
        for (const char* tab : {"DashboardViewController", "OverviewViewController", "DetailViewController",
                                "MoreToolViewController"})
            addChild(tabs, tab);
        return tabs;
    });
    board.registerController(QStringLiteral("ContainerViewController"), [] {
        auto* frame = new ContainerViewController;
        // The frame takes its first child as the content of the tab area, so the tab controller
        // has to be added before any other.
        addChild(frame, "TabViewController");
        return frame;
    });
    board.registerController(QStringLiteral("ViewController"), [] {
        auto* content = new ViewController;
        addChild(content, "ContainerViewController");
        addChild(content, "ToolBarViewController");
        return content;
    });
}

// Answers null when the storyboard gives no controller or one that is not a ViewController, so
// callers must test the result.
MainWindow* instantiateMainWindow() {
    auto* content = qobject_cast<ViewController*>(make("ViewController"));
    if (!content) return nullptr;
    return new MainWindow(content);
}

}  // namespace app
