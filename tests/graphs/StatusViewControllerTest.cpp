/*
 * Tests what keeps the status popover up to date: the timers, the controller that repaints a graph
 * for each tag, and the monitor that reports when the application loses activation. GraphTimers
 * and EventMonitor are first driven on their own, by invoking a timeout or emitting the
 * application signal by hand, so no test waits for an interval to pass. The StatusView tests place
 * the controller's view in a real window and count paint events per graph. Showing that window
 * starts the timers and hiding it stops them.
 */
#include "graphs/BatteryView.h"
#include "graphs/CPUView.h"
#include "graphs/DiskView.h"
#include "graphs/EventMonitor.h"
#include "graphs/GraphTimers.h"
#include "graphs/MemoryView.h"
#include "graphs/StatusViewController.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using graphs::GraphTimers;

// Counts the paints each watched widget gets.
class PaintCounter : public QObject {
public:
    // The name is the key under which the widget's paints are counted; watch it before the paints
    // of interest happen.
    void watch(QWidget* widget, const char* name) {
        widget->installEventFilter(this);
        names_[widget] = name;
    }
    // Holds an entry just for widgets painted since the last clear, so its size tells how many
    // different graphs were painted.
    std::map<std::string, int> counts;
    void clear() { counts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[names_[watched]];
        // Returning false passes the event on, so the widget still paints as usual.
        return false;
    }

private:
    std::map<QObject*, std::string> names_;
};

TEST(GraphTimers, StartSchedulesTheFourTagsWithTheirIntervals) {
    QStringList ticks;
    GraphTimers timers([&](const QString& tag) { ticks << tag; });
    EXPECT_EQ(GraphTimers::tags(), QStringList({"cpu", "memory", "disk", "battery"}));
    timers.start();
    const std::pair<const char*, int> expected[] = {{"cpu", 2000}, {"memory", 2000}, {"disk", 5000}, {"battery", 5000}};
    for (const auto& [tag, interval] : expected) {
        ASSERT_NE(timers.timer(tag), nullptr) << tag;
        EXPECT_EQ(timers.timer(tag)->interval(), interval) << tag;
        EXPECT_TRUE(timers.isActive(tag)) << tag;
    }
    // A tick hands its own tag to the handler.
    QMetaObject::invokeMethod(timers.timer("disk"), "timeout", Qt::DirectConnection);
    EXPECT_EQ(ticks, QStringList({"disk"}));

    // A QPointer turns null when its timer is deleted, so the check below can be made whether the
    // old timer was deleted or merely stopped.
    QPointer<QTimer> first = timers.timer("cpu");
    timers.start();  // the running ones stop first: none is left behind
    EXPECT_TRUE(first.isNull() || !first->isActive());
    EXPECT_EQ(timers.activeCount(), 4);
    // Counting the children shows that the second start replaced the timers and did not add four
    // more.
    EXPECT_EQ(timers.findChildren<QTimer*>().size(), 4);
    timers.stop();
    EXPECT_EQ(timers.activeCount(), 0);
    EXPECT_NE(timers.timer("cpu"), nullptr);  // stopped timers stay until the next start
}

// Members are destroyed in reverse order, so the controller goes before the window. The other way
// round, the window would delete the controller's view as its child first.
class StatusView : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(620, 520);
        controller.view()->setParent(&window);
        counter.watch(controller.cpuView, "cpu");
        counter.watch(controller.memoryView, "memory");
        counter.watch(controller.dbView, "disk");
        counter.watch(controller.batteryView, "battery");
    }
    std::map<std::string, int> paintsAfter(const QString& tag) {
        // Delivers paints still pending, for example from showing the window, so that they are not
        // counted for the tag.
        QApplication::processEvents();
        counter.clear();
        controller.startTimerWithTag(tag);
        // A repaint request is just queued, and the paint event arrives when events are processed.
        QApplication::processEvents();
        return counter.counts;
    }

    QWidget window;
    graphs::StatusViewController controller;
    PaintCounter counter;
};

TEST_F(StatusView, TheGraphsTextIsBlackAndEveryOutletIsConnected) {
    ASSERT_TRUE(controller.cpuView && controller.memoryView && controller.dbView && controller.batteryView);
    // The list type is spelled out because the four pointers have different classes and no common
    // type could be deduced.
    for (graphs::GraphView* graph : std::initializer_list<graphs::GraphView*>{
             controller.dbView, controller.memoryView, controller.cpuView, controller.batteryView})
        EXPECT_EQ(graph->textColor(), QColor(Qt::black));
}

TEST_F(StatusView, TimersRunOnlyWhileTheViewIsShownAndAreFreshEachTime) {
    // The generation counts the starts: 0 before the window is first shown, then one more for each
    // showing.
    EXPECT_EQ(controller.timers().generation(), 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(controller.timers().generation(), 1);
    EXPECT_EQ(controller.timers().activeCount(), 4);
    EXPECT_EQ(controller.timers().timer("cpu")->interval(), 2000);
    EXPECT_EQ(controller.timers().timer("memory")->interval(), 2000);
    EXPECT_EQ(controller.timers().timer("disk")->interval(), 5000);
    EXPECT_EQ(controller.timers().timer("battery")->interval(), 5000);
    QPointer<QTimer> firstCpu = controller.timers().timer("cpu");

    window.hide();
    EXPECT_EQ(controller.timers().activeCount(), 0);
    window.show();
    // Checked without waiting, so the timers must have been started by the time show() returns.
    EXPECT_EQ(controller.timers().generation(), 2);
    EXPECT_EQ(controller.timers().activeCount(), 4);
    EXPECT_TRUE(firstCpu.isNull() || !firstCpu->isActive());
    window.hide();
}

TEST_F(StatusView, EachTagRedrawsItsOwnGraphAndAnUnknownTagNone) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a battery the graph is left out of the popover and has nothing to redraw.
    EXPECT_EQ(controller.batteryView->isVisible(), controller.batteryView->hasBattery());
    // A hidden widget gets no paint events, so on a machine without a battery the graph is shown
    // by hand to test its tag.
    if (!controller.batteryView->hasBattery()) controller.batteryView->show();
    for (const char* tag : {"cpu", "memory", "disk", "battery"}) {
        const auto painted = paintsAfter(QLatin1String(tag));
        // One entry, and it is the tag's own: no other graph was painted along with it.
        EXPECT_EQ(painted.size(), 1u) << tag;
        EXPECT_EQ(painted.count(tag), 1u) << tag;
    }
    // Tags are compared exactly, so upper case or an empty text matches no graph.
    EXPECT_TRUE(paintsAfter("CPU").empty());
    EXPECT_TRUE(paintsAfter("").empty());
    window.hide();
}

TEST_F(StatusView, ShowMainWindowRaisesEveryMainWindowAndNothingElse) {
    QWidget main;
    // The object name decides which windows are raised; the second window differs in nothing else.
    main.setObjectName("mainWindow");
    QWidget other;
    other.setObjectName("otherWindow");
    window.show();
    controller.showMainWindow();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(window.isVisible());  // the popover stays open
    main.hide();
}

TEST(EventMonitor, ActivationLossReachesTheHandlerOnlyWhileStarted) {
    int presses = 0;
    {
        // The counter lives outside this block so that it can still be read after the monitor is
        // gone.
        graphs::EventMonitor monitor(graphs::EventMonitor::LeftMouseDown, [&](const QEvent*) { ++presses; });
        monitor.stop();  // never started: nothing to remove
        EXPECT_EQ(monitor.removals(), 0);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(presses, 0);

        monitor.start();
        EXPECT_TRUE(monitor.isStarted());
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(presses, 1);
        // Becoming active again is no press, so the count stays.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(presses, 1);

        monitor.stop();
        monitor.stop();
        // The second stop finds nothing to remove, so two calls count as one removal.
        EXPECT_EQ(monitor.removals(), 1);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_EQ(presses, 1);
        // Leaves the monitor running at the end of the block, so that its destructor has something
        // to stop.
        monitor.start();
    }
    // Teardown stopped it.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(presses, 1);
}

}  // namespace
