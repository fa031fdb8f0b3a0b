/*
 * Drives tab switching in a real main window and checks the registry, the slides and the calls
 * that tabs receive. switchTabTo() resolves an identifier to a position through the static vcDict,
 * appends a tab for a module identifier met for the first time, and records the shown position in
 * the static tabIndex. The layout's four tabs hold positions 0 to 3, so added ones start at 4.
 * Several tests register a recording tab in the storyboard before the first resolution, so that
 * the calls it gets can be counted.
 */
#include "guisupport/MainWindowHarness.h"

#include "app/MainWindow.h"
#include "ui/Storyboard.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "app/ViewController.h"
#include "tabs/DetailViewController.h"
#include "tabs/OverviewViewController.h"

#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

using ui::TabViewController;
using ui::TabViewSwitchController;

// A tab that counts its reloads, what it was handed and its appearances.
class RecordingTab : public TabViewSwitchController {
public:
    void viewDidAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
    int appeared = 0, disappeared = 0;
    void reloadData() override { ++reloads; }
    void updateScanInfo(std::int64_t size, float percent) override {
        lastSize = size;
        lastPercent = percent;
    }
    int reloads = 0;
    // Starts at a value that no test hands over, so an update that never arrived stays visible.
    std::int64_t lastSize = -1;
    float lastPercent = -1;
};

// GoogleTest makes a new fixture, and so a new window, for each test. The registry and the current
// index are static and outlive it, so the tests rely on a new window starting them over at the
// four layout tabs.
class TabFramework : public ::testing::Test {
protected:
    TabViewSwitchController* screen() const { return harness.content(); }
    TabViewController* tabs() const { return harness.tabs(); }
    int childCount() const { return int(harness.tabChildren().size()); }
    TabViewSwitchController* child(int position) const { return harness.tab<TabViewSwitchController>(position); }

    guitest::MainWindowHarness harness;
};

TEST_F(TabFramework, TheRegistryStartsWithTheFourLayoutTabsAndTheDashboardShown) {
    EXPECT_EQ(TabViewSwitchController::tabIndex, 0);
    const QMap<QString, int> expected{{"dashboard", 0}, {"systemJunkOverview", 1}, {"systemJunkDetail", 2}, {"moreTool", 3}};
    EXPECT_EQ(TabViewSwitchController::vcDict, expected);
    EXPECT_EQ(childCount(), 4);
    // Asking for the view builds it; only then is the current tab compared with the first child.
    tabs()->view();
    EXPECT_EQ(tabs()->currentViewController(), harness.tabChildren().first());
}

TEST_F(TabFramework, AFirstSwitchToAModuleDetailAppendsItAndASecondReusesIt) {
    screen()->switchTabTo("applicationJunkDetail");
    ASSERT_EQ(childCount(), 5);
    auto* detail = harness.tab<tabs::DetailViewController>(4);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(TabViewSwitchController::vcDict.value("applicationJunkDetail", -1), 4);
    EXPECT_EQ(detail->moduleIndex, 2);
    EXPECT_EQ(detail->tabIdentifier, QString("applicationJunkDetail"));
    EXPECT_EQ(tabs()->lastTransitionOption(), TabViewController::SlideLeft);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 4);
    EXPECT_EQ(tabs()->currentViewController(), detail);
    // The controller and the widget stack each hold an idea of the current page, so both are
    // checked.
    EXPECT_EQ(tabs()->tabView()->currentWidget(), detail->view());

    // Leaving and coming back shows reuse: the count stays at 5, the position at 4, and the
    // pointer is the same, so no second detail was built.
    screen()->switchTabTo("dashboard");
    screen()->switchTabTo("applicationJunkDetail");
    EXPECT_EQ(childCount(), 5);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 4);
    EXPECT_EQ(harness.tab<tabs::DetailViewController>(4), detail);
}

TEST_F(TabFramework, FirstResolutionsAppendInTheOrderTheyHappen) {
    struct Case {
        QString first, second;
        int firstAt, secondAt;
    };
    // The same two identifiers in both orders: whichever is resolved first gets 4 and the other 5,
    // so the position depends on the order of use and not on the module number.
    const Case cases[] = {{"largeAndOldFileOverview", "applicationJunkOverview", 4, 5},
                          {"applicationJunkOverview", "largeAndOldFileOverview", 4, 5}};
    for (const Case& c : cases) {
        // Each case needs a new window, since otherwise both identifiers would already be
        // registered from the case before and keep their old positions.
        guitest::MainWindowHarness fresh;
        SCOPED_TRACE(c.first.toStdString());
        EXPECT_EQ(fresh.content()->getTabWithIndentifier(c.first), c.firstAt);
        EXPECT_EQ(fresh.content()->getTabWithIndentifier(c.second), c.secondAt);
        EXPECT_EQ(TabViewSwitchController::vcDict.value(c.first), c.firstAt);
        EXPECT_EQ(TabViewSwitchController::vcDict.value(c.second), c.secondAt);
        auto* first = fresh.tab<tabs::OverviewViewController>(c.firstAt);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->tabIdentifier, c.first);
        // The module number comes from the identifier and not from the position:
        // "largeAndOldFileOverview" belongs to module 3 and "applicationJunkOverview" to module 2,
        // wherever they land.
        EXPECT_EQ(first->moduleIndex, c.first.startsWith("large") ? 3 : 2);
        // Resolving does not load the new tab's view.
        EXPECT_FALSE(first->isViewLoaded());
    }
}

TEST_F(TabFramework, AScanResultForAnUnopenedTabCreatesItWithoutSwitching) {
    // This has to come before the first resolution, because the storyboard's maker runs when the
    // tab is created.
    ui::Storyboard::main().registerController("OverviewViewController", [] { return new RecordingTab; });
    // Resolves the identifier, creating the tab, and hands it the size and share through
    // updateScanInfo() without making it current.
    screen()->reloadTabWhenScanDone("applicationJunkOverview", 4096, 0.75f);
    ASSERT_EQ(childCount(), 5);
    auto* created = dynamic_cast<RecordingTab*>(child(4));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->lastSize, 4096);
    EXPECT_FLOAT_EQ(created->lastPercent, 0.75f);
    EXPECT_EQ(created->moduleIndex, 2);
    EXPECT_EQ(TabViewSwitchController::tabIndex, 0);
    // Building the tab view after the new tab was appended must still show the first one.
    tabs()->view();
    EXPECT_EQ(tabs()->currentViewController(), harness.tabChildren().first());
    EXPECT_FALSE(created->isViewLoaded());
}

TEST_F(TabFramework, TwinsSwitchBetweenOverviewAndDetailWithTheirSlides) {
    screen()->switchTabTo("systemJunkDetail");
    ASSERT_EQ(TabViewSwitchController::tabIndex, 2);
    // The detail of module 1 sits at 2 and its overview at 1. Going back to the overview slides
    // right, and going on to the detail slides left.
    child(2)->switchToTwinTab();
    EXPECT_EQ(TabViewSwitchController::tabIndex, 1);
    EXPECT_EQ(tabs()->lastTransitionOption(), TabViewController::SlideRight);
    EXPECT_EQ(child(1)->tabIdentifier, QString("systemJunkOverview"));
    EXPECT_EQ(child(1)->moduleIndex, 1);

    child(1)->switchToTwinTab();
    EXPECT_EQ(TabViewSwitchController::tabIndex, 2);
    EXPECT_EQ(tabs()->lastTransitionOption(), TabViewController::SlideLeft);
}

TEST_F(TabFramework, TwinIdentifiersExchangeOverviewAndDetail) {
    // A controller outside any window is enough here, because the twin's name is worked out from
    // the identifier text alone.
    TabViewSwitchController controller;
    const std::pair<QString, QString> cases[] = {{"largeAndOldFileDetail", "largeAndOldFileOverview"},
                                                 {"applicationJunkOverview", "applicationJunkDetail"},
                                                 {"systemJunkDetail", "systemJunkOverview"}};
    for (const auto& [identifier, twin] : cases) {
        controller.tabIdentifier = identifier;
        EXPECT_EQ(controller.getTwinTabIdentifier(), twin);
    }
    // A tab without an identifier has no twin and stays where it is.
    controller.tabIdentifier.reset();
    EXPECT_EQ(controller.getTwinTabIdentifier(), QString());
    screen()->switchTabTo("moreTool");
    harness.tab<TabViewSwitchController>(3)->switchToTwinTab();
    EXPECT_EQ(TabViewSwitchController::tabIndex, 3);
}

TEST_F(TabFramework, TheSlideFollowsTheSourceAndTargetIdentifiers) {
    struct Step {
        QString to;
        int option;
        int position;
    };
    // The steps run in order, each from the tab where the last one ended, so moving a row changes
    // the expected slides and positions. In this table entering a detail slides left, returning
    // from a detail to its overview slides right, and the other moves slide up. New tabs take 4, 5
    // and 6 as they are first met, and the second visit to "applicationJunkOverview" finds its old
    // position 5.
    const Step steps[] = {
        {"moreTool", TabViewController::SlideUp, 3},
        {"largeAndOldFileDetail", TabViewController::SlideLeft, 4},  // more tools to a detail
        {"dashboard", TabViewController::SlideUp, 0},                // a detail to the dashboard
        {"applicationJunkOverview", TabViewController::SlideUp, 5},  // the dashboard to an overview
        {"applicationJunkDetail", TabViewController::SlideLeft, 6},
        {"applicationJunkOverview", TabViewController::SlideRight, 5},  // back from a detail
        {"systemJunkOverview", TabViewController::SlideUp, 1},          // overview to overview
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to.toStdString());
        screen()->switchTabTo(step.to);
        EXPECT_EQ(tabs()->lastTransitionOption(), step.option);
        EXPECT_EQ(TabViewSwitchController::tabIndex, step.position);
        EXPECT_EQ(tabs()->currentViewController(), harness.tabChildren().at(step.position));
    }
}

TEST_F(TabFramework, UnknownAndEmptyIdentifiersShowTheDashboard) {
    screen()->switchTabTo("systemJunkOverview");
    // "Dashboard" differs from a real identifier only in case and "moreToolX" only by a suffix, so
    // a loose match on the latter would end at 3 and not at 0.
    for (const QString& identifier : {QString(""), QString("Dashboard"), QString("noSuchTab"), QString("moreToolX")}) {
        // Each round starts away from the dashboard, so that landing on 0 proves a switch took
        // place.
        screen()->switchTabTo("systemJunkOverview");
        screen()->switchTabTo(identifier);
        EXPECT_EQ(TabViewSwitchController::tabIndex, 0) << identifier.toStdString();
        EXPECT_EQ(tabs()->lastTransitionOption(), TabViewController::SlideUp);
    }
    // Falling back must not register the unknown names as new tabs.
    EXPECT_EQ(childCount(), 4);
}

TEST_F(TabFramework, ReloadsReachRegisteredTwinsAndDetailTabsOnly) {
    ui::Storyboard::main().registerController("DetailViewController", [] { return new RecordingTab; });
    ui::Storyboard::main().registerController("OverviewViewController", [] { return new RecordingTab; });
    // Resolving by identifier creates the tab and returns its position without switching to it,
    // which makes it a handy way to set up an unopened tab.
    auto* overview = dynamic_cast<RecordingTab*>(child(screen()->getTabWithIndentifier("applicationJunkOverview")));
    ASSERT_NE(overview, nullptr);
    overview->reloadTwinTabData();  // the twin was never resolved: nothing happens
    EXPECT_EQ(childCount(), 5);

    auto* detail = dynamic_cast<RecordingTab*>(child(screen()->getTabWithIndentifier("applicationJunkDetail")));
    ASSERT_NE(detail, nullptr);
    // Now that the twin is registered, the same call reaches it, and the tab that asked is not
    // reloaded itself.
    overview->reloadTwinTabData();
    EXPECT_EQ(detail->reloads, 1);
    EXPECT_EQ(overview->reloads, 0);

    // The base reloadData() only prints a line, so captured output reveals any reloaded tab that
    // lacks an override.
    testing::internal::CaptureStdout();
    screen()->reloadAllTabData();  // module 1's detail tab of the layout reloads with its own reloadData
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(detail->reloads, 2);
    EXPECT_EQ(overview->reloads, 0);
    EXPECT_EQ(printed.find("You have to implement reloadData method in sub class"), std::string::npos);
}

TEST_F(TabFramework, TheBaseReloadOnlyPrintsItsLine) {
    TabViewSwitchController controller;
    testing::internal::CaptureStdout();
    controller.reloadData();
    // Compared whole, with the line break, so extra output would fail as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "You have to implement reloadData method in sub class\n");
}

TEST_F(TabFramework, PagesAppearAndDisappearAsTheyAreSwitchedAndTheirWindowHides) {
    ui::Storyboard::main().registerController("OverviewViewController", [] { return new RecordingTab; });
    // Appearing means being on screen, so the window has to be shown before the switches are
    // counted.
    harness.show();
    screen()->switchTabTo("applicationJunkOverview");
    auto* page = dynamic_cast<RecordingTab*>(child(4));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appeared, 1);
    screen()->switchTabTo("dashboard");
    EXPECT_EQ(page->disappeared, 1);
    screen()->switchTabTo("applicationJunkOverview");
    EXPECT_EQ(page->appeared, 2);
    // Hiding the window counts as a disappearance of the page shown in it, and showing it again as
    // an appearance, although no switch happens; hence 2 and then 3.
    harness.window()->hide();
    EXPECT_EQ(page->disappeared, 2);
    harness.window()->show();
    EXPECT_EQ(page->appeared, 3);
}

TEST_F(TabFramework, ASwitchSlidesOnScreenButNotToTheTabAlreadyShown) {
    harness.show();
    // With a duration of 0 there would be no running slide for isAnimating() to report. 150 ms is
    // long enough for the checks that directly follow a switch.
    TabViewController::setAnimationDuration(150);
    screen()->switchTabTo("dashboard");
    EXPECT_FALSE(tabs()->isAnimating());
    screen()->switchTabTo("systemJunkOverview");
    EXPECT_TRUE(tabs()->isAnimating());
    // A new switch ends the running slide first.
    screen()->switchTabTo("systemJunkOverview");
    EXPECT_FALSE(tabs()->isAnimating());
    // The duration is static and would carry over into later tests, so it is put back to 0.
    TabViewController::setAnimationDuration(0);
    EXPECT_EQ(tabs()->tabView()->currentWidget(), child(1)->view());
}

}  // namespace
