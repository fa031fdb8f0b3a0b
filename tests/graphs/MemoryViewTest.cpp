/*
 * Tests MemoryView with readings supplied by the test instead of the machine. The fixture function
 * wraps an installed size and a usage record in the two callables that the view reads from, and
 * the recorded drawing is then compared with widths, texts and theme colours. Separate tests cover
 * the missing and zero cases, where shares cannot be computed or are all 0. The last three call
 * the text and colour functions directly, without a view.
 */
#include "GraphTestSupport.h"
#include "graphs/MemoryView.h"
#include "look/UIInfo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using graphs::MemoryView;
using namespace graphstest;
using stats::System;

namespace {

// Both lambdas capture by value, since the view calls them after this function has returned.
MemoryView::Source fixture(double installed, System::MemoryUsage usage) {
    MemoryView::Source source;
    source.physicalMemory = [installed] { return installed; };
    source.memoryUsage = [usage] { return usage; };
    return source;
}

GraphView::ColorPair themePair(const std::string& item) { return graphstest::themePair("memory", item); }

// Takes free first, whereas the graph draws it last. All five are plain doubles in GB, so a
// swapped pair would compile unnoticed.
System::MemoryUsage usage(double free, double active, double inactive, double wired, double compressed) {
    System::MemoryUsage u;
    u.free = free;
    u.active = active;
    u.inactive = inactive;
    u.wired = wired;
    u.compressed = compressed;
    return u;
}

TEST(MemoryView, CaptionSegmentsAndLegendValues) {
    MemoryView view(fixture(16, usage(8.5, 4, 1, 2, 0.5)));
    view.resize(800, 100);
    EXPECT_EQ(view.physicalMemory(), 16);
    RecordingCanvas canvas;
    view.drawGraph(canvas);

    ASSERT_EQ(canvas.ops(Kind::Picture).size(), 1u);
    EXPECT_EQ(canvas.ops(Kind::Picture)[0].picture, "Memory");
    // Amounts below 1 GB are written in MB of a thousandth each: 0.5 becomes 500MB, not 512MB.
    EXPECT_EQ(textsDrawn(canvas), QStringList({"16.0GB", "Wired", "2.00GB", "Active", "4.00GB", "Inactive", "1.00GB",
                                               "Compressed", "500MB", "Free", "8.50GB"}));
    for (const auto& text : texts(canvas)) EXPECT_EQ(text.shown, text.text);  // all fit at 800 wide

    // Shares of 16 GB on a bar of 660.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{82, 165, 41, 20, 350}));
    ASSERT_EQ(bases(canvas).size(), 1u);
    // The base has the colours of free memory, so the 2 pixels that flooring leaves at the end of
    // the bar (82 + 165 + 41 + 20 + 350 = 658 of 660) look like free memory.
    EXPECT_TRUE(samePair(bases(canvas)[0], themePair("free")));
    const char* items[] = {"wired", "active", "inactive", "compressed", "free"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(samePair(segments(canvas)[i], themePair(items[i]))) << items[i];
}

TEST(MemoryView, NarrowLegendCutsLongNames) {
    MemoryView view(fixture(16, usage(1, 1, 1, 1, 1)));
    // Five columns on a bar of 260 are 52 wide each, too narrow for the longest name.
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    const auto all = texts(canvas);
    // Index 7 is the name of the fourth entry, after the caption and three pairs of name and
    // value.
    EXPECT_EQ(all[7].text, "Compressed");
    EXPECT_TRUE(all[7].shown.endsWith(QChar(0x2026))) << all[7].shown.toStdString();
}

TEST(MemoryView, NoInstalledMemoryDrawsEmptySegmentsAndAFixedText) {
    // Divided by 0, the amounts of 1 are infinite and the inactive 0 is not a number, so both
    // kinds of invalid share are met.
    MemoryView view(fixture(0, usage(1, 1, 0, 1, 1)));
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    EXPECT_EQ(textsDrawn(canvas).front(), "0.0GB");
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{0, 0, 0, 0, 0}));
    // The values read "--", the text memoryUnit gives for not-a-number, even though the amounts
    // themselves are known.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(textsDrawn(canvas)[2 + 2 * i], "--");
}

TEST(MemoryView, FailedReadingDrawsZeros) {
    // Installed memory is known here, so the shares are real zeros and the legend says 0MB instead
    // of "--".
    MemoryView view(fixture(8, System::MemoryUsage{}));
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{0, 0, 0, 0, 0}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(textsDrawn(canvas)[2 + 2 * i], "0MB");
}

TEST(MemoryView, MemoryUnitTexts) {
    struct Case {
        double gigabytes;
        const char* text;
    };
    // MB are cut, so 0.9995 stays 999MB and does not become 1000MB, while GB are rounded to two
    // decimals, so 15.999 becomes 16.00GB.
    const Case cases[] = {{0.5123, "512MB"}, {0.9995, "999MB"}, {1, "1.00GB"},  {0, "0MB"},
                          {3.271, "3.27GB"}, {15.999, "16.00GB"}, {0.0004, "0MB"}, {std::nan(""), "--"}};
    for (const Case& c : cases) EXPECT_EQ(MemoryView::memoryUnit(c.gigabytes), c.text) << c.gigabytes;
}

TEST(MemoryView, InstalledMemoryTexts) {
    struct Case {
        double gigabytes;
        const char* text;
    };
    // Up to 15 significant digits are kept, and a whole number still gets one decimal.
    const Case cases[] = {{16, "16.0GB"}, {12.5, "12.5GB"}, {0, "0.0GB"}, {15.5436782836914, "15.5436782836914GB"},
                          {1.0 / 3, "0.333333333333333GB"}};
    for (const Case& c : cases) EXPECT_EQ(MemoryView::physicalMemoryText(c.gigabytes), c.text) << c.gigabytes;
}

TEST(MemoryView, ColourPairsByExactName) {
    // The match is case-sensitive, and a name that is not known gets the colours of free memory.
    const std::pair<const char*, const char*> cases[] = {{"Free", "free"},       {"Wired", "wired"},
                                                         {"Active", "active"},   {"Inactive", "inactive"},
                                                         {"Compressed", "compressed"}, {"wired", "free"},
                                                         {"Other", "free"}};
    for (const auto& [name, item] : cases) {
        EXPECT_EQ(MemoryView::colorsForMemory(name).fillColor, themePair(item).fillColor) << name;
        EXPECT_EQ(MemoryView::colorsForMemory(name).strokeColor, themePair(item).strokeColor) << name;
    }
}

}  // namespace
