/*
 * Drives the dashboard tab inside a real window by mouse clicks and direct calls, and checks the
 * scan button, path label, review widgets, overview tabs and graph timers. A test builds its own
 * TabsWindow, takes the dashboard from it and looks up widgets by object name. A scan finishes
 * after the click has returned, so the tests wait with runUntil on a state of the controller, such
 * as a done count of 3, before they check results. The run registry and the tab index are shared
 * by the whole process, so a run that a test begins by hand must also be ended there.
 */
#include "TabsWindow.h"

#include "ui/RunRegistry.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "engine/ModuleInfo.h"
#include "graphs/BatteryView.h"
#include "graphs/GraphTimers.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/DashboardViewController.h"
#include "tabs/OverviewViewController.h"
#include "tabs/PathLabelThrottle.h"

#include <gtest/gtest.h>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <string>

namespace {

using tabs::DashboardViewController;
using tabs::OverviewViewController;
using tabstest::runUntil;
using tabstest::TabsWindow;

// The size goes through the formatter, so the expected text follows its units and rounding; the
// words around it are compared literally.
QString completion(std::int64_t total) {
    return "Scanning Completed! " + QString::fromStdString(platform::ByteCountFormatter::format(total)) + " File Found";
}

// Picture and button of each module in turn, six widgets in all. The spellings are the object
// names used for the lookup, so changing one here alone would break it.
std::vector<QWidget*> reviewWidgets(DashboardViewController& d) {
    return {tabstest::outlet<QLabel>(d, "junkImage"),      tabstest::outlet<QPushButton>(d, "junkReview"),
            tabstest::outlet<QLabel>(d, "unnessaryImage"), tabstest::outlet<QPushButton>(d, "unnessaryReview"),
            tabstest::outlet<QLabel>(d, "largeFileImage"), tabstest::outlet<QPushButton>(d, "largeFileRiview")};
}

// Returns void because gtest's ASSERT macros leave the function with a plain return. A timeout
// therefore ends this helper but not the calling test, which goes on to its own checks.
void clickAndFinish(TabsWindow& w) {
    DashboardViewController& d = w.dashboard();
    QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return d.doneModuleNumber() == 3; }));
}

TEST(DashboardViewController, OutletsStyledAndReviewWidgetsHiddenBeforeAScan) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    ASSERT_TRUE(d.isViewLoaded());
    EXPECT_EQ(tabstest::outlet<QPushButton>(d, "scanBTN")->text(), "Scan");
    EXPECT_TRUE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled());
    EXPECT_FALSE(tabstest::outlet<QLabel>(d, "macInfo")->text().isEmpty());
    EXPECT_FALSE(tabstest::outlet<QLabel>(d, "macDesc")->text().isEmpty());
    for (QWidget* widget : reviewWidgets(d)) EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
    for (QPushButton* review :
         {tabstest::outlet<QPushButton>(d, "junkReview"), tabstest::outlet<QPushButton>(d, "unnessaryReview"),
          tabstest::outlet<QPushButton>(d, "largeFileRiview")})
        EXPECT_EQ(review->text(), "Review");
    // The label shows file paths, and plain text keeps a name that contains markup characters from
    // being rendered as rich text.
    EXPECT_EQ(tabstest::outlet<QLabel>(d, "pathLabel")->textFormat(), Qt::PlainText);
}

// The whole road through the real button: fractions, completion, pictures, overview tabs.
TEST(DashboardViewController, ScanOfTheThreeModules) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    // The spy is attached before the click, so fractions stored early in the scan are recorded
    // too.
    QSignalSpy stored(&d, &DashboardViewController::percentStored);
    QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
    EXPECT_EQ(tabstest::outlet<QPushButton>(d, "scanBTN")->text(), "Scanning");
    EXPECT_FALSE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled());
    // Checked before any waiting: all three runs must already be registered when the click
    // returns.
    for (int module : {1, 2, 3}) EXPECT_TRUE(ui::RunRegistry::shared().isRunning(module));
    ASSERT_TRUE(runUntil([&] { return d.doneModuleNumber() == 3; }));

    // Module 2 of five entries half done: 0.25 + 0.125.
    std::vector<float> module2;
    // The signal carries the module first and its fraction second. All modules share it, so the
    // calls are filtered down to module 2.
    for (const QList<QVariant>& call : stored)
        if (call.at(0).toInt() == 2) module2.push_back(call.at(1).toFloat());
    ASSERT_EQ(module2.size(), 2u);
    // Exact comparison of floats works here because these fractions are sums of powers of two:
    // 0.375 is 3/8, and the finished module stands at 0.25 + 0.25 = 0.5.
    EXPECT_EQ(module2[0], 0.375f);
    EXPECT_EQ(module2[1], 0.5f);
    // Fractions are kept per module, and each module fills its own quarter: module 1 ends at 0.25
    // and module 3 runs from 0.5 to 0.75.
    EXPECT_EQ(d.percentages().value(1), 0.25f);
    EXPECT_EQ(d.percentages().value(3), 0.75f);  // module 3 done

    // A lower bound of 6291456 bytes; the exact total is left open and is reused below as the
    // reference for the label and the second scan.
    EXPECT_GT(d.totalScanSize(), 6 * 1024 * 1024);
    EXPECT_EQ(tabstest::outlet<QLabel>(d, "pathLabel")->text(), completion(d.totalScanSize()));
    EXPECT_EQ(tabstest::outlet<QPushButton>(d, "scanBTN")->text(), "Re-Scan");
    EXPECT_TRUE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled());
    for (int module : {1, 2, 3}) EXPECT_FALSE(ui::RunRegistry::shared().isRunning(module));
    for (QWidget* widget : reviewWidgets(d)) EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
    for (QLabel* picture : {tabstest::outlet<QLabel>(d, "junkImage"), tabstest::outlet<QLabel>(d, "unnessaryImage"),
                            tabstest::outlet<QLabel>(d, "largeFileImage")})
        EXPECT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString();

    // Each overview got the running total when its module completed, and the module's fraction.
    struct Expected {
        const char* identifier;
        float percent;
    };
    // The modules may complete in any order, so no particular tab can be expected to hold the full
    // total. The maximum over the three tabs is compared instead.
    std::int64_t largest = 0;
    for (const Expected& e : {Expected{"systemJunkOverview", 0.25f}, Expected{"applicationJunkOverview", 0.5f},
                              Expected{"largeAndOldFileOverview", 0.75f}}) {
        auto* overview = qobject_cast<OverviewViewController*>(w.tab(e.identifier));
        ASSERT_NE(overview, nullptr) << e.identifier;
        EXPECT_EQ(overview->percent(), e.percent) << e.identifier;
        EXPECT_LE(overview->totalScanSize(), d.totalScanSize()) << e.identifier;
        largest = std::max(largest, overview->totalScanSize());
        EXPECT_EQ(overview->scanStatus(), 0);  // stored only: the tab shows nothing of it
    }
    EXPECT_EQ(largest, d.totalScanSize());  // the last module to complete hands the full total
    // Handing the results to the overview tabs must not switch away from the dashboard.
    EXPECT_EQ(ui::TabViewSwitchController::tabIndex, 0);

    // A second scan hides the pictures again and counts from zero.
    const std::int64_t first = d.totalScanSize();
    // The hidden widgets and both zeros are read right after this click, so the reset has to
    // happen in the click's own handling, not when the first report of the new scan arrives.
    QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
    for (QWidget* widget : reviewWidgets(d)) EXPECT_TRUE(widget->isHidden());
    EXPECT_EQ(d.doneModuleNumber(), 0);
    EXPECT_EQ(d.totalScanSize(), 0);
    ASSERT_TRUE(runUntil([&] { return d.doneModuleNumber() == 3; }));
    // Nothing changed between the scans, so an equal total shows that the second count did not
    // start from the first one's bytes.
    EXPECT_EQ(d.totalScanSize(), first);
    EXPECT_EQ(tabstest::outlet<QLabel>(d, "pathLabel")->text(), completion(first));
}

// The completion text comes with the third completion, whichever module that is; the first
// two only show their pictures. A run's end is announced just before its completion is
// handled, so each announcement sees the state the previous completions left.
TEST(DashboardViewController, CompletionTextOnlyAtTheThirdCompletion) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    std::vector<int> order;
    std::vector<int> seenDone;
    std::vector<bool> seenCompletion;
    std::vector<int> picturesShown;
    // The dashboard is the context object, so the connection ends with it. The registry is shared
    // and would otherwise keep calling a lambda whose captured vectors are gone.
    QObject::connect(&ui::RunRegistry::shared(), &ui::RunRegistry::runningChanged, &d, [&](int module, bool running) {
        if (running) return;
        order.push_back(module);
        seenDone.push_back(d.doneModuleNumber());
        seenCompletion.push_back(tabstest::outlet<QLabel>(d, "pathLabel")->text().startsWith("Scanning Completed!"));
        int shown = 0;
        for (QWidget* widget : {static_cast<QWidget*>(tabstest::outlet<QLabel>(d, "junkImage")),
                                static_cast<QWidget*>(tabstest::outlet<QLabel>(d, "unnessaryImage")),
                                static_cast<QWidget*>(tabstest::outlet<QLabel>(d, "largeFileImage"))})
            shown += widget->isHidden() ? 0 : 1;
        picturesShown.push_back(shown);
    });
    clickAndFinish(w);
    // The number of ends is checked but not which module came first, since that order is not
    // fixed.
    ASSERT_EQ(order.size(), 3u);
    // The n-th end sees n - 1 handled completions, hence 0, 1, 2 for the done count, and the same
    // row below for the pictures already shown.
    EXPECT_EQ(seenDone, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seenCompletion, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(picturesShown, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(tabstest::outlet<QLabel>(d, "pathLabel")->text().startsWith("Scanning Completed!"));
    EXPECT_EQ(tabstest::outlet<QPushButton>(d, "scanBTN")->text(), "Re-Scan");
}

// Every report replaces the label's text, so an empty path blanks it; the bytes add at once.
TEST(DashboardViewController, EmptyPathBlanksTheLabel) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    d.progress("/fixture/one", 5);
    // Waiting for the first path matters: if the label were still blank here, the last check would
    // pass without the empty path having done anything.
    ASSERT_TRUE(runUntil([&] { return tabstest::outlet<QLabel>(d, "pathLabel")->text() == "/fixture/one"; }));
    d.progress("", 7);
    // Read without waiting, 5 + 7 = 12, while the label's text may follow later.
    EXPECT_EQ(d.totalScanSize(), 12);
    EXPECT_TRUE(runUntil([&] { return tabstest::outlet<QLabel>(d, "pathLabel")->text().isEmpty(); }));
}

TEST(DashboardViewController, ReviewButtonsOpenTheDetailTabs) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    // The review buttons are hidden until their modules have completed, so a full scan has to come
    // before any click on them.
    clickAndFinish(w);
    const std::pair<QPushButton*, const char*> cases[] = {
        {tabstest::outlet<QPushButton>(d, "junkReview"), "systemJunkDetail"},
        {tabstest::outlet<QPushButton>(d, "unnessaryReview"), "applicationJunkDetail"},
        {tabstest::outlet<QPushButton>(d, "largeFileRiview"), "largeAndOldFileDetail"}};
    for (const auto& [button, identifier] : cases) {
        // Going back first makes each case start from the dashboard, so the index checked below
        // comes from this click and not from the one before.
        d.switchTabTo("dashboard");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ui::TabViewSwitchController::tabIndex, ui::TabViewSwitchController::vcDict.value(identifier))
            << identifier;
        EXPECT_EQ(w.tabs().lastTransitionOption(), ui::TabViewController::SlideLeft);
    }
}

TEST(DashboardViewController, GraphTimersRunOnlyWhileTheTabIsShown) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    const graphs::GraphTimers& timers = d.graphTimers();
    ASSERT_TRUE(runUntil([&] { return timers.activeCount() == 4; }));
    const std::pair<const char*, int> expected[] = {{"cpu", 2000}, {"memory", 2000}, {"disk", 5000}, {"battery", 5000}};
    for (const auto& [tag, interval] : expected) {
        ASSERT_NE(timers.timer(tag), nullptr) << tag;
        EXPECT_EQ(timers.timer(tag)->interval(), interval) << tag;
    }
    // The generation is compared across one leave and return. It must grow by exactly one, so
    // starting the timers twice for one showing would be noticed.
    const int generation = timers.generation();
    w.overview();
    EXPECT_EQ(timers.activeCount(), 0);
    d.switchTabTo("dashboard");
    ASSERT_TRUE(runUntil([&] { return timers.activeCount() == 4; }));
    EXPECT_EQ(timers.generation(), generation + 1);
}

// Counts the paints of the four graphs.
class PaintCounter : public QObject {
public:
    std::map<std::string, int> counts;
    void watch(QWidget* graph) { graph->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[watched->objectName().toStdString()];
        // Returning false passes the event on, so the graph still paints as usual.
        return false;
    }
};

TEST(DashboardViewController, EachTimerTagRedrawsItsOwnGraphAndAnUnknownOneNone) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    // Without a battery the graph is left out and has nothing to redraw.
    auto* battery = tabstest::outlet<graphs::BatteryView>(d, "batteryView");
    EXPECT_EQ(battery->isVisible(), battery->hasBattery());
    // A hidden widget receives no paint events, so the battery graph is shown even on a machine
    // without a battery to make its case testable.
    battery->show();
    PaintCounter counter;
    for (const char* graph : {"cpuView", "memoryView", "dbView", "batteryView"})
        counter.watch(tabstest::outlet<QWidget>(d, graph));
    const std::pair<const char*, const char*> cases[] = {
        {"cpu", "cpuView"}, {"memory", "memoryView"}, {"disk", "dbView"}, {"battery", "batteryView"}, {"nothing", ""}};
    for (const auto& [tag, graph] : cases) {
        // Paints still pending from showing the window or from the previous case are delivered
        // first and then cleared, so the counts hold what this tag caused.
        QCoreApplication::processEvents();
        counter.counts.clear();
        d.startTimerWithTag(tag);
        QCoreApplication::processEvents();
        std::map<std::string, int> expected;
        // The unknown tag has an empty graph name and leaves the expected map empty, which means
        // that none of the four graphs may repaint.
        if (*graph) expected[graph] = 1;
        EXPECT_EQ(counter.counts, expected) << tag;
    }
}

// While a clean (or any run) of one of the three modules goes on, the scan button is off.
TEST(DashboardViewController, ScanButtonOffWhileAModuleRuns) {
    TabsWindow w;
    DashboardViewController& d = w.dashboard();
    for (int module : {1, 2, 3}) {
        ui::RunRegistry::shared().begin(module);
        EXPECT_FALSE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled()) << module;
        QTest::mouseClick(tabstest::outlet<QPushButton>(d, "scanBTN"), Qt::LeftButton);
        // The text would have become "Scanning" if the click on the disabled button had started a
        // scan.
        EXPECT_EQ(tabstest::outlet<QPushButton>(d, "scanBTN")->text(), "Scan");
        ui::RunRegistry::shared().end(module);
        EXPECT_TRUE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled()) << module;
    }
    ui::RunRegistry::shared().begin(4);  // another module's run leaves it alone
    EXPECT_TRUE(tabstest::outlet<QPushButton>(d, "scanBTN")->isEnabled());
    // Ends the run so that the shared registry carries nothing over into the next test.
    ui::RunRegistry::shared().end(4);
}

}  // namespace
