#include "tabs/PathLabelThrottle.h"

#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>

#include <string>
#include <vector>

namespace {

using tabs::PathLabelThrottle;
using namespace std::chrono_literals;

// A throttle on a hand-driven clock that records what it showed.
struct Recorded {
    std::vector<std::string> shown;
    PathLabelThrottle::Clock::time_point now{std::chrono::hours(1)};
    PathLabelThrottle throttle{[this](const QString& text) { shown.push_back(text.toStdString()); }};
    Recorded() {
        throttle.setClock([this] { return now; });
    }
};

// Lets the event loop run until `pred` holds; a wait for an event, not a measurement.
template <typename Pred>
bool runUntil(Pred pred) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!pred() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

TEST(PathLabelThrottle, FirstReportShowsAtOnceAndAFloodWaitsForTheInterval) {
    Recorded r;
    r.throttle.report("/home/a");
    EXPECT_EQ(r.shown, std::vector<std::string>{"/home/a"});
    for (int i = 0; i < 100000; ++i) {
        r.now += 100ns;  // 10 ms in all: still inside the interval
        r.throttle.report("/home/b" + std::to_string(i));
    }
    EXPECT_EQ(r.shown.size(), 1u);
    EXPECT_TRUE(r.throttle.hasPending());
    EXPECT_TRUE(r.throttle.timerActive());

    // The completion shows the very last path first, then its own text.
    r.throttle.finish("Done");
    ASSERT_EQ(r.shown.size(), 3u);
    EXPECT_EQ(r.shown[1], "/home/b99999");
    EXPECT_EQ(r.shown[2], "Done");
    EXPECT_EQ(r.throttle.updates(), 2);
    EXPECT_FALSE(r.throttle.hasPending());
    EXPECT_FALSE(r.throttle.timerActive());

    // Nothing left to show: a second flush shows nothing.
    r.throttle.flush();
    EXPECT_EQ(r.throttle.updates(), 2);
}

TEST(PathLabelThrottle, AReportAfterTheIntervalShowsAtOnce) {
    Recorded r;
    r.throttle.report("/a");
    r.now += PathLabelThrottle::kInterval;
    r.throttle.report("/b");
    r.now += PathLabelThrottle::kInterval + 5ms;
    r.throttle.report("");  // an empty path is a report like any other
    EXPECT_EQ(r.shown, (std::vector<std::string>{"/a", "/b", ""}));
    EXPECT_FALSE(r.throttle.timerActive());
}

TEST(PathLabelThrottle, TheTimerShowsTheLastKeptPathOnceTheIntervalIsOver) {
    Recorded r;
    r.throttle.report("/a");
    r.throttle.report("/b");
    r.throttle.report("/c");
    ASSERT_TRUE(r.throttle.timerActive());
    r.now += PathLabelThrottle::kInterval;
    ASSERT_TRUE(runUntil([&] { return r.shown.size() == 2; }));
    EXPECT_EQ(r.shown.back(), "/c");
    EXPECT_FALSE(r.throttle.hasPending());
}

TEST(PathLabelThrottle, ATimerFiringBeforeTheIntervalOnTheClockWaitsOn) {
    Recorded r;
    r.throttle.report("/a");
    r.throttle.report("/b");
    r.now += PathLabelThrottle::kInterval / 2;
    // Real time runs on for several intervals while the clock shows half of one: each time the
    // timer fires it finds itself early and arms again.
    const auto until = std::chrono::steady_clock::now() + 4 * PathLabelThrottle::kInterval;
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(r.shown.size(), 1u);
    EXPECT_TRUE(r.throttle.timerActive());
    r.now += PathLabelThrottle::kInterval / 2;
    ASSERT_TRUE(runUntil([&] { return r.shown.size() == 2; }));
    EXPECT_EQ(r.shown.back(), "/b");
}

TEST(PathLabelThrottle, ResetForgetsTheKeptPath) {
    Recorded r;
    r.throttle.report("/old/a");
    r.throttle.report("/old/b");
    r.throttle.reset();
    EXPECT_FALSE(r.throttle.hasPending());
    EXPECT_FALSE(r.throttle.timerActive());
    r.throttle.flush();
    EXPECT_EQ(r.shown, std::vector<std::string>{"/old/a"});
    r.throttle.report("/new");  // a new scan's first report shows at once
    EXPECT_EQ(r.shown.back(), "/new");
}

// The label form sets plain text in the scanning font; a label that is gone is left alone.
TEST(PathLabelThrottle, ScanningLabelSetsPlainTextAndOutlivesItsLabel) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    PathLabelThrottle throttle(PathLabelThrottle::scanningLabel(label));
    throttle.report("/home/<b>x</b>");
    EXPECT_EQ(label->text(), "/home/<b>x</b>");
    const look::MyUI record = look::UIInfo::nsMyUI("scanning_path_font");
    EXPECT_EQ(label->font(), look::NSFontExt::fontWithName(record.name, record.size));
    delete label;
    throttle.finish("Scanning Completed!");
}

}  // namespace
