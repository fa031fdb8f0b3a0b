/*
 * Checks that the controllers built by the storyboard carry the widgets and child controllers that
 * are looked up by name or position. A table pairs each controller with its widgets' names and
 * classes, and the first test makes each controller by its identifier and searches its view. The
 * other window tests start from the harness's content controller and walk down to the four tabs
 * and the toolbar. Names and many classes are compared as strings at run time, so a renamed object
 * or class shows up as a failure here and not when compiling.
 */
#include "guisupport/MainWindowHarness.h"

#include "ui/BaseViewController.h"
#include "app/ContainerViewController.h"
#include "app/MainWindow.h"
#include "ui/Storyboard.h"
#include "ui/TabViewController.h"
#include "app/ToolBarViewController.h"
#include "app/ViewController.h"
#include "graphs/BatteryView.h"
#include "graphs/CPUView.h"
#include "graphs/DiskView.h"
#include "graphs/MemoryView.h"
#include "graphs/StatusViewController.h"
#include "tabs/DetailViewController.h"
#include "tabs/OverviewViewController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The class is tested with QObject::inherits, so a base class will do: "QAbstractButton" accepts a
// push button as well as a tool button. A class in a namespace needs its full name, as in
// "graphs::DiskView", because the meta-object records it that way.
struct Outlet {
    const char* name;
    const char* className;
};

struct LayoutCase {
    const char* controller;
    std::vector<Outlet> outlets;
};

// Every outlet each controller's layout must carry, by name and kind.
const std::vector<LayoutCase>& layouts() {
    // findChild compares object names letter by letter, so spellings such as "largeFileRiview" or
    // the capital in "BackButton" must match the layouts exactly; change one only together with
    // the other.
    static const std::vector<LayoutCase> cases = {
        {"DashboardViewController",
         {{"junkImage", "QLabel"},        {"junkReview", "QAbstractButton"},
          {"unnessaryImage", "QLabel"},   {"unnessaryReview", "QAbstractButton"},
          {"largeFileRiview", "QAbstractButton"}, {"largeFileImage", "QLabel"},
          {"batteryView", "graphs::BatteryView"}, {"dbView", "graphs::DiskView"},
          {"macInfo", "QLabel"},          {"memoryView", "graphs::MemoryView"},
          {"macDesc", "QLabel"},          {"cpuView", "graphs::CPUView"},
          {"pathLabel", "QLabel"},        {"scanBTN", "QAbstractButton"}}},
        {"OverviewViewController",
         {{"featureView", "QAbstractItemView"}, {"scanBTN", "QAbstractButton"}, {"rescanBTN", "QAbstractButton"},
          {"scanProgress", "QProgressBar"},      {"pathLabel", "QLabel"},        {"overviewTitle", "QLabel"},
          {"overviewImage", "QLabel"},           {"overviewDescription", "QLabel"}}},
        {"DetailViewController",
         {{"sortByButton", "QAbstractButton"}, {"detailView", "QTreeView"}, {"categoryView", "QAbstractItemView"},
          {"BackButton", "QAbstractButton"},   {"CleanButton", "QAbstractButton"}, {"progressLabel", "QLabel"},
          {"searchField", "QLineEdit"}}},
        {"MoreToolViewController", {{"webview", "QWidget"}, {"progressIndicator", "QProgressBar"}}},
        {"ToolBarViewController", {{"facebookBTN", "QAbstractButton"}, {"helpBTN", "QAbstractButton"}}},
        {"StatusViewController",
         {{"dbView", "graphs::DiskView"},
          {"memoryView", "graphs::MemoryView"},
          {"cpuView", "graphs::CPUView"},
          {"batteryView", "graphs::BatteryView"},
          {"showMainWindowButton", "QAbstractButton"}}},
    };
    return cases;
}

// The harness is a member, so every test works on a window built for it alone.
class Layouts : public ::testing::Test {
protected:
    guitest::MainWindowHarness harness;
};

TEST_F(Layouts, EveryOutletIsThereWithItsKindAndAnAccessibleName) {
    for (const LayoutCase& layout : layouts()) {
        SCOPED_TRACE(layout.controller);
        // The test takes the new controller over and deletes it at the end of the round, before
        // the next one is made.
        std::unique_ptr<ui::BaseViewController> controller(
            ui::Storyboard::main().instantiateController(QLatin1String(layout.controller)));
        ASSERT_NE(controller, nullptr);
        QWidget* view = controller->view();
        for (const Outlet& outlet : layout.outlets) {
            SCOPED_TRACE(outlet.name);
            // The search goes through all levels below the view, so a widget may move to another
            // box in the layout without failing here.
            auto* widget = view->findChild<QWidget*>(QLatin1String(outlet.name));
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(widget->inherits(outlet.className)) << widget->metaObject()->className();
            // Fails for an empty accessible name unless the widget is a label; Qt offers a label's
            // own text to assistive tools.
            EXPECT_FALSE(widget->accessibleName().isEmpty() && !qobject_cast<QLabel*>(widget));
        }
        // Every label shows plain text.
        for (QLabel* label : view->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
}

TEST_F(Layouts, TheWindowContentHasItsBrandTitleModuleListAndToolbar) {
    app::MainWindow* window = harness.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "mainWindow");
    QWidget* content = harness.content()->view();
    EXPECT_NE(content->findChild<QLabel*>("brandTitle"), nullptr);
    EXPECT_NE(content->findChild<QListView*>("moduleView"), nullptr);
    EXPECT_NE(content->findChild<QAbstractButton*>("helpBTN"), nullptr);
    EXPECT_NE(content->findChild<QAbstractButton*>("facebookBTN"), nullptr);
    for (const char* button : {"closeButton", "minimizeButton", "zoomButton"}) {
        auto* widget = content->findChild<QAbstractButton*>(QLatin1String(button));
        ASSERT_NE(widget, nullptr) << button;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << button;
    }
}

// Positions matter as well as kinds: the container is the content's first child and the toolbar
// its second, and the tab controller is the container's first child.
TEST_F(Layouts, TheStoryboardBuildsTheFixedControllerHierarchy) {
    app::ViewController* content = harness.content();
    ASSERT_NE(content, nullptr);
    ASSERT_GE(content->childViewControllers().size(), 1);
    auto* frame = qobject_cast<app::ContainerViewController*>(content->childViewControllers().first());
    ASSERT_NE(frame, nullptr);
    ASSERT_GE(frame->childViewControllers().size(), 1);
    auto* tabs = qobject_cast<ui::TabViewController*>(frame->childViewControllers().first());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(content->getTabViewController(), tabs);
    ASSERT_EQ(tabs->childViewControllers().size(), 4);
    // In tab order, since the loop compares by index: 0 is the dashboard, 3 the tools page.
    // Swapping two tabs fails here even though all four are present.
    const char* kinds[] = {"tabs::DashboardViewController", "tabs::OverviewViewController",
                           "tabs::DetailViewController", "tabs::MoreToolViewController"};
    for (int i = 0; i < 4; ++i) {
        ui::BaseViewController* child = tabs->childViewControllers().at(i);
        // Asking by name needs no header for the class, which is why the dashboard and tools
        // controllers can be tested without including theirs.
        EXPECT_TRUE(child->inherits(kinds[i])) << i;
        EXPECT_TRUE(child->inherits("ui::TabViewSwitchController")) << i;
        EXPECT_EQ(child->parentViewController(), tabs);
    }
    // value(1) gives null when there is no second child, where at(1) would stop the program; the
    // cast passes null on and the check fails in the ordinary way.
    EXPECT_NE(qobject_cast<app::ToolBarViewController*>(content->childViewControllers().value(1)), nullptr);
}

TEST_F(Layouts, TheStoryboardMakesOverviewAndDetailControllersByIdentifier) {
    std::unique_ptr<ui::BaseViewController> overview(
        ui::Storyboard::main().instantiateController("OverviewViewController"));
    std::unique_ptr<ui::BaseViewController> detail(ui::Storyboard::main().instantiateController("DetailViewController"));
    EXPECT_NE(qobject_cast<tabs::OverviewViewController*>(overview.get()), nullptr);
    EXPECT_NE(qobject_cast<tabs::DetailViewController*>(detail.get()), nullptr);
    // An identifier the storyboard does not know gives null, so a caller can test for it.
    EXPECT_EQ(ui::Storyboard::main().instantiateController("NoSuchController"), nullptr);
}

}  // namespace
