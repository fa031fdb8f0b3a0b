/*
 * Draws CPUView from fixed readings on a recording canvas and checks the caption, the core text,
 * the four shares and their colours. The fixture fills in the source functions, so the results do
 * not depend on the machine running the test. The drawn texts start with the caption, followed by
 * a name and a value for each share, and the tests pick values by that order. One test changes
 * process-wide locale settings and restores them before it checks anything.
 */
#include "GraphTestSupport.h"
#include "graphs/CPUView.h"
#include "look/UIInfo.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using graphs::CPUView;
using namespace graphstest;
using stats::System;

namespace {

CPUView::Source fixture(System::CPULoad load, std::int64_t processors = 4) {
    CPUView::Source source;
    // This processor count goes into the drawn caption, "4 Cores", while the logical and physical
    // counts below appear in cores().
    source.powerLimit = [processors] {
        System::PowerLimit limit;
        limit.processorCount = processors;
        return limit;
    };
    source.logicalCores = [] { return std::int64_t{8}; };
    source.physicalCores = [] { return std::int64_t{4}; };
    source.load = [load] { return load; };
    return source;
}

GraphView::ColorPair themePair(const std::string& item) { return graphstest::themePair("cpu", item); }

TEST(CPUView, SegmentsAndLegendOfAReading) {
    // The shares are system, user, idle and nice, in percent; segments, legend squares and texts
    // follow the same order.
    CPUView view(fixture({5, 20, 70, 5, 1000}));
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);

    const auto pictures = canvas.ops(Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].picture, "CPU");
    EXPECT_EQ(pictures[0].rect, QRectF(20, 0, 60, 60));

    EXPECT_EQ(textsDrawn(canvas), QStringList({"4 Cores", "System", "5.0%", "User", "20.0%", "Idle", "70.0%", "Nice",
                                               "5.0%"}));
    // The whole bar shows the idle colours where no segment covers it.
    ASSERT_EQ(bases(canvas).size(), 1u);
    EXPECT_TRUE(samePair(bases(canvas)[0], themePair("idle")));
    EXPECT_EQ(bases(canvas)[0].rect, QRectF(120, 20, 260, 20));

    // 0.05, 0.2, 0.7 and 0.05 of 260, each floored.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{13, 52, 182, 13}));
    const auto drawnSegments = segments(canvas);
    const char* items[] = {"system", "user", "idle", "nice"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(samePair(drawnSegments[i], themePair(items[i]))) << items[i];
        EXPECT_TRUE(samePair(squares(canvas)[i], themePair(items[i]))) << items[i];
    }
}

TEST(CPUView, CaptionAndCoresFromTheReadingsAtCreation) {
    // A count of -1 is passed on and drawn as it is, and cores() still shows 8 logical and 4
    // physical cores.
    CPUView view(fixture({}, -1));
    view.resize(400, 100);
    EXPECT_EQ(view.cores(), "Cores: 8[4]");
    EXPECT_EQ(view.cpuThermalStatus().processorCount, -1);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    EXPECT_EQ(textsDrawn(canvas).front(), "-1 Cores");
}

// No tick since the counters started gives shares that are no numbers.
TEST(CPUView, SharesThatAreNoNumbersDrawEmptySegmentsAndAFixedText) {
    const double nan = std::nan("");
    // A share of NaN must give a segment of width 0 and the text "--" instead of a formatted
    // number.
    CPUView view(fixture({nan, nan, nan, nan, 0}));
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{0, 0, 0, 0}));
    EXPECT_EQ(textsDrawn(canvas).mid(1), QStringList({"System", "--", "User", "--", "Idle", "--", "Nice", "--"}));
}

TEST(CPUView, ValuesKeepAPointWhateverTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With a null argument setlocale only asks for the current name. The name is copied because
    // later setlocale calls may overwrite the returned string.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    // If the locale is missing, this call changes nothing and only the Qt default set above is put
    // to the test.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // when installed
    CPUView view(fixture({12.5, 37.5, 50, 0, 8}));
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    // Both settings go back before the checks, so a failing one cannot leave German number formats
    // to later tests.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    QLocale::setDefault(previous);
    // Index 0 is the caption, so 2 holds the system value and 8 the nice value.
    EXPECT_EQ(textsDrawn(canvas)[2], "12.5%");
    EXPECT_EQ(textsDrawn(canvas)[8], "0.0%");
}

TEST(CPUView, ColourPairsByExactName) {
    struct Case {
        const char* name;
        const char* item;
    };
    // Names match exactly, capital included; "Free", "system" and the empty name all fall back to
    // the idle colours.
    const Case cases[] = {{"System", "system"}, {"User", "user"}, {"Idle", "idle"}, {"Nice", "nice"},
                          {"Free", "idle"},     {"system", "idle"}, {"", "idle"}};
    for (const Case& c : cases) {
        const GraphView::ColorPair pair = CPUView::colorsForCPU(c.name);
        const GraphView::ColorPair expected = themePair(c.item);
        EXPECT_EQ(pair.strokeColor, expected.strokeColor) << c.name;
        EXPECT_EQ(pair.fillColor, expected.fillColor) << c.name;
    }
    // The bundled theme tells the four states apart.
    EXPECT_NE(themePair("system").fillColor, themePair("user").fillColor);
    EXPECT_NE(themePair("idle").fillColor, themePair("nice").fillColor);
}

}  // namespace
