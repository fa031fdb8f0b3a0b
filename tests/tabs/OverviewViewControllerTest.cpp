/*
 * Drives the overview tab of module 1 through the widgets a user would click, found by outlet name
 * in a TabsWindow, and checks the controller state behind them. A scan starts with a click on
 * scanBTN, reports while runUntil turns the event loop, and ends with scanStatus at 1 and the
 * switcher on the detail tab. Runs are tracked in the shared RunRegistry and the current tab in a
 * static index, so both outlive a single controller. A test that begins a run by hand therefore
 * has to end it, or the module's buttons would stay off for whatever reads the registry next.
 */
#include "TabsWindow.h"

#include "ui/RunRegistry.h"
#include "ui/Storyboard.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "engine/ModuleInfo.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/DashboardViewController.h"
#include "tabs/FeatureDD.h"
#include "tabs/OverviewViewController.h"
#include "tabs/PathLabelThrottle.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <limits>

namespace {

using tabs::OverviewViewController;
using tabstest::runUntil;
using tabstest::TabsWindow;

// Looked up by name at each call, so the tests depend on the tab's key and not on its place in the
// order.
int detailPosition() { return ui::TabViewSwitchController::vcDict.value("systemJunkDetail"); }

TEST(OverviewViewController, ShowsItsModule) {
    TabsWindow w;
    OverviewViewController& o = w.overview();
    const engine::Module& module = engine::ModuleInfo::modules()[1];
    ASSERT_TRUE(o.isViewLoaded());
    EXPECT_EQ(o.moduleIndex, 1);
    EXPECT_EQ(tabstest::outlet<QLabel>(o, "overviewTitle")->text().toStdString(), module.title);
    EXPECT_EQ(tabstest::outlet<QLabel>(o, "overviewDescription")->text().toStdString(), module.description);
    EXPECT_FALSE(tabstest::outlet<QLabel>(o, "overviewImage")->pixmap().isNull());
    EXPECT_EQ(tabstest::outlet<QPushButton>(o, "scanBTN")->text(), "Scan");
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isHidden());

    // The list's model has to be the controller's own featureDD, with one row per feature of the
    // module in the same order, since row numbers index straight into module.features.
    ASSERT_NE(o.featureDD(), nullptr);
    QListView* features = tabstest::outlet<QListView>(o, "featureView");
    ASSERT_EQ(features->model(), o.featureDD());
    ASSERT_EQ(features->model()->rowCount(), static_cast<int>(module.features.size()));
    EXPECT_EQ(features->itemDelegate()->objectName(), "featureCell");
    for (int row = 0; row < features->model()->rowCount(); ++row) {
        const QModelIndex index = features->model()->index(row, 0);
        EXPECT_EQ(index.data().toString().toStdString(), module.features[static_cast<std::size_t>(row)].description);
        EXPECT_EQ(features->visualRect(index).height(), 80);
    }
    // The rows are for display only: a click in the middle of the first one must leave nothing
    // selected.
    QTest::mouseClick(features->viewport(), Qt::LeftButton, {},
                      features->visualRect(features->model()->index(0, 0)).center());
    EXPECT_FALSE(features->selectionModel()->hasSelection());
}

TEST(OverviewViewController, PercentTitlesAndProgressBar) {
    TabsWindow w;
    OverviewViewController& o = w.overview();
    struct Case {
        float fraction;
        const char* title;
        int bar;
    };
    // Titles cut the percentage down instead of rounding it: 0.999 gives 99.9 and shows 99%, while
    // the bar, counting in thousandths, stands at 999. Above 1 the two part ways: 1.5 reads 150%
    // but the bar stops at its maximum of 1000. NaN has no number to show and gets dashes; its row
    // follows one that already filled the bar, so 1000 holds there whether the bar is filled or
    // left alone.
    const Case cases[] = {{0.0f, "0%", 0},      {0.5f, "50%", 500},
                          {0.999f, "99%", 999}, {1.0f, "100%", 1000},
                          {1.5f, "150%", 1000}, {std::numeric_limits<float>::quiet_NaN(), "--%", 1000}};
    for (const Case& c : cases) {
        o.showPercent(c.fraction);
        EXPECT_EQ(tabstest::outlet<QPushButton>(o, "scanBTN")->text().toStdString(), c.title) << c.fraction;
        EXPECT_EQ(tabstest::outlet<QPushButton>(o, "scanBTN")->accessibleName().toStdString(), c.title);
        EXPECT_EQ(tabstest::outlet<QProgressBar>(o, "scanProgress")->value(), c.bar) << c.fraction;
    }
    EXPECT_EQ(tabstest::outlet<QProgressBar>(o, "scanProgress")->maximum(), OverviewViewController::kProgressSteps);
}

// An empty path adds its bytes and leaves the label as it was.
TEST(OverviewViewController, EmptyPathLeavesTheLabel) {
    TabsWindow w;
    OverviewViewController& o = w.overview();
    o.progress("/fixture/one", 5);
    // The label is fed through the throttle, so wait for the first path to appear; otherwise the
    // later check could not tell an untouched label from one not yet written.
    ASSERT_TRUE(runUntil([&] { return tabstest::outlet<QLabel>(o, "pathLabel")->text() == "/fixture/one"; }));
    o.progress("", 7);
    // Both reports count, 5 + 7 = 12, though only the first has a path. Nothing pending means that
    // no later timer can blank the label either.
    EXPECT_EQ(o.totalScanSize(), 12);
    EXPECT_FALSE(o.pathThrottle()->hasPending());
    EXPECT_EQ(tabstest::outlet<QLabel>(o, "pathLabel")->text(), "/fixture/one");
}

// Scan, completion, the switch to the detail tab, "Review" without a scan, "Re-Scan" from zero.
TEST(OverviewViewController, ScanRoad) {
    TabsWindow w;
    OverviewViewController& o = w.overview();
    // Taken before the scan, because finishing it moves tabIndex to the detail tab.
    const int overviewPosition = ui::TabViewSwitchController::tabIndex;
    o.updateScanInfo(999, 0.5f);  // what the dashboard hands over: stored, shown nowhere
    EXPECT_EQ(o.totalScanSize(), 999);
    EXPECT_EQ(o.percent(), 0.5f);
    EXPECT_EQ(tabstest::outlet<QPushButton>(o, "scanBTN")->text(), "Scan");

    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "scanBTN"), Qt::LeftButton);
    EXPECT_FALSE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isHidden());
    // The 999 handed over above must not leak into the scan's own sum. This is read before
    // runUntil turns the event loop and reports can add up.
    EXPECT_EQ(o.totalScanSize(), 0);
    EXPECT_TRUE(ui::RunRegistry::shared().isRunning(1));
    ASSERT_TRUE(runUntil([&] { return o.scanStatus() == 1; }));

    const std::int64_t found = o.totalScanSize();
    EXPECT_EQ(found, 2100);  // the fixture folder's two files
    EXPECT_EQ(
        tabstest::outlet<QLabel>(o, "pathLabel")->text(),
        "Scanning Completed! " + QString::fromStdString(platform::ByteCountFormatter::format(found)) + " Files Found");
    EXPECT_EQ(tabstest::outlet<QPushButton>(o, "scanBTN")->text(), "Review");
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    EXPECT_FALSE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isHidden());
    EXPECT_EQ(tabstest::outlet<QPushButton>(o, "rescanBTN")->text(), "Re-Scan");
    EXPECT_EQ(tabstest::outlet<QProgressBar>(o, "scanProgress")->value(), 1000);
    EXPECT_FALSE(ui::RunRegistry::shared().isRunning(1));
    EXPECT_EQ(ui::TabViewSwitchController::tabIndex, detailPosition());
    EXPECT_EQ(w.tabs().lastTransitionOption(), ui::TabViewController::SlideLeft);

    // Back on the overview, "Review" only opens the detail tab.
    o.switchTabTo("systemJunkOverview");
    // Without being back on the overview first, the check after the click would pass even if the
    // button did nothing.
    ASSERT_EQ(ui::TabViewSwitchController::tabIndex, overviewPosition);
    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "scanBTN"), Qt::LeftButton);
    EXPECT_EQ(ui::TabViewSwitchController::tabIndex, detailPosition());
    EXPECT_FALSE(ui::RunRegistry::shared().isRunning(1));
    EXPECT_EQ(o.totalScanSize(), found);

    // "Re-Scan" scans again from zero.
    o.switchTabTo("systemJunkOverview");
    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "rescanBTN"), Qt::LeftButton);
    // The status has to drop back to 0 at the click; if it kept the 1 of the first scan, the wait
    // below would end at once.
    EXPECT_EQ(o.scanStatus(), 0);
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isHidden());
    EXPECT_EQ(o.totalScanSize(), 0);
    ASSERT_TRUE(runUntil([&] { return o.scanStatus() == 1; }));
    // Equal to the first result, 2100; a total carried over from the first scan would make it
    // 4200.
    EXPECT_EQ(o.totalScanSize(), found);
    EXPECT_EQ(ui::TabViewSwitchController::tabIndex, detailPosition());
}

// A run of the module (a clean in the detail tab, or the dashboard's scan) turns off the
// buttons that would start another; "Review" only switches tabs and stays on.
TEST(OverviewViewController, ScanButtonsOffWhileTheModuleRuns) {
    TabsWindow w;
    OverviewViewController& o = w.overview();
    ui::RunRegistry& runs = ui::RunRegistry::shared();

    // Begins a run by hand, with no scan behind it, so the button's state can only come from the
    // registry.
    runs.begin(1);
    EXPECT_FALSE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "scanBTN"), Qt::LeftButton);
    EXPECT_EQ(runs.isRunning(1), true);
    runs.end(1);
    EXPECT_FALSE(runs.isRunning(1));  // the click started nothing
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());

    runs.begin(2);  // another module's run leaves it alone
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    runs.end(2);

    // The dashboard's scan runs module 1 too.
    tabs::DashboardViewController& d = w.dashboard();
    QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
    EXPECT_FALSE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    ASSERT_TRUE(runUntil([&] { return d.doneModuleNumber() == 3; }));
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    // The dashboard's scan ran the module but is not this tab's own: the status stays 0, so the
    // button still offers a scan and not a review.
    EXPECT_EQ(o.scanStatus(), 0);

    // After its own scan: a clean turns off "Re-Scan" but not "Review".
    o.switchTabTo("systemJunkOverview");
    QTest::mouseClick(tabstest::outlet<QPushButton>(o, "scanBTN"), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return o.scanStatus() == 1; }));
    // Stands in for a clean. scanBTN now means "Review", which starts no run, so only rescanBTN
    // has to follow the registry.
    runs.begin(1);
    EXPECT_FALSE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isEnabled());
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "scanBTN")->isEnabled());
    runs.end(1);
    EXPECT_TRUE(tabstest::outlet<QPushButton>(o, "rescanBTN")->isEnabled());
}

// A tab that goes away during its scan is never touched by the scan's reports, and the run
// still ends, so the module's buttons elsewhere come back.
TEST(OverviewViewController, ATabGoneBeforeItsScanEndsStillEndsTheRun) {
    TabsWindow w;
    // A second controller made apart from the window's own, so the test may delete it in mid-scan
    // while the window and its dashboard live on to observe the run.
    auto* gone =
        qobject_cast<OverviewViewController*>(ui::Storyboard::main().instantiateController("OverviewViewController"));
    ASSERT_NE(gone, nullptr);
    gone->setModule(1);
    QTest::mouseClick(tabstest::outlet<QPushButton>(*gone, "scanBTN"), Qt::LeftButton);
    ASSERT_TRUE(ui::RunRegistry::shared().isRunning(1));
    // The view goes first, because it is reached through the controller.
    delete gone->view();
    delete gone;
    QPushButton* dashboardScan = tabstest::outlet<QPushButton>(w.dashboard(), "scanBTN");
    EXPECT_FALSE(dashboardScan->isEnabled());
    // From here on only the registry and the dashboard's button may be read; `gone` dangles. The
    // event loop has to turn for the end of the run to arrive.
    EXPECT_TRUE(runUntil([] { return !ui::RunRegistry::shared().isRunning(1); }));
    EXPECT_TRUE(dashboardScan->isEnabled());
}

}  // namespace
