/*
 * Draws BatteryView on a recording canvas and checks the pictures, texts, bar and colours it
 * leaves there. Most tests feed the view a Source made of two functions with fixed answers; two
 * others read a battery folder written to a temporary directory. The view asks present first and
 * calls read only after a yes, and either one can end the drawing with an empty canvas.
 */
#include "GraphTestSupport.h"
#include "graphs/BatteryView.h"
#include "look/UIInfo.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>

using graphs::BatteryView;
using namespace graphstest;

namespace {

// The charge agrees with the capacities, 3950 of 5000 being 79 percent. Tests change single fields
// of this reading, and isCharged stays at its default.
BatteryView::Reading charging() {
    BatteryView::Reading reading;
    reading.isCharging = true;
    reading.charge = 79;
    reading.currentCapacity = 3950;
    reading.maxCapacity = 5000;
    reading.cycleCount = 321;
    reading.timeRemainingFormatted = "1:05";
    return reading;
}

struct Counted {
    int presentCalls = 0;
    int readCalls = 0;
};

BatteryView::Source fixture(std::optional<BatteryView::Reading> reading, bool present = true,
                            Counted* counted = nullptr) {
    BatteryView::Source source;
    // The counter is captured as a plain pointer, so a Counted passed in must outlive the view
    // that holds this source.
    source.present = [present, counted] {
        if (counted) ++counted->presentCalls;
        return present;
    };
    source.read = [reading, counted] {
        if (counted) ++counted->readCalls;
        return reading;
    };
    return source;
}

// The call has to be qualified: inside this namespace the plain name finds only this one-argument
// function.
GraphView::ColorPair themePair(const std::string& item) { return graphstest::themePair("battery", item); }

TEST(BatteryView, ChargingBattery) {
    BatteryView view(fixture(charging()));
    const RecordingCanvas canvas = draw(view);

    ASSERT_EQ(canvas.ops(Kind::Picture).size(), 1u);
    // 79 / 20 is 3.95, rounded down to 3, and numbering from one makes it picture 4.
    EXPECT_EQ(canvas.ops(Kind::Picture)[0].picture, "Battery-4");
    // The space after the first "mAh" belongs to the expected text.
    EXPECT_EQ(textsDrawn(canvas), QStringList({"1:05", "Charging", "Charge Cycles: 321", "Current Capacity: 3950 mAh ",
                                               "Max Capacity: 5000 mAh"}));
    ASSERT_EQ(bases(canvas).size(), 1u);
    EXPECT_TRUE(samePair(bases(canvas)[0], themePair("empty")));
    EXPECT_EQ(bases(canvas)[0].rect, QRectF(120, 20, 260, 20));
    // One segment of 0.79 of the bar from its left end.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{205}));
    EXPECT_EQ(segments(canvas)[0].clip->x(), 120);
    EXPECT_TRUE(samePair(segments(canvas)[0], themePair("charged")));
    ASSERT_EQ(squares(canvas).size(), 2u);
    EXPECT_TRUE(samePair(squares(canvas)[0], themePair("charged")));
    EXPECT_TRUE(samePair(squares(canvas)[1], themePair("empty")));
    // The legend splits the bar's width into two columns of 130, so the second starts at 120 +
    // 130.
    EXPECT_EQ(squares(canvas)[1].rect.x(), 250);
}

// Two columns of 190 on a view 520 wide leave the names 172 pixels: the capacity fits whole.
TEST(BatteryView, CapacityLegendFitsAWideView) {
    BatteryView::Reading reading = charging();
    reading.currentCapacity = 4000;
    BatteryView view(fixture(reading));
    // The bar starts at 120 and ends 20 before the right edge, here at 500, which gives 380 to
    // share between the two columns.
    view.resize(520, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    const auto all = texts(canvas);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[3].rect.width(), 172);
    EXPECT_EQ(all[3].shown, "Current Capacity: 4000 mAh ");
    EXPECT_EQ(all[4].shown, "Max Capacity: 5000 mAh");
}

TEST(BatteryView, ChargingStateTexts) {
    struct Case {
        bool charged;
        bool isCharging;
        const char* text;
    };
    // A charged battery shows the completed text whether or not it is still charging; isCharging
    // decides only when charged is false.
    const Case cases[] = {{true, true, "Charged Completed"}, {true, false, "Charged Completed"},
                          {false, true, "Charging"},          {false, false, "Not Charging"}};
    for (const Case& c : cases) {
        BatteryView::Reading reading = charging();
        reading.isCharged = c.charged;
        reading.isCharging = c.isCharging;
        BatteryView view(fixture(reading));
        EXPECT_EQ(textsDrawn(draw(view))[1], c.text);
    }
}

TEST(BatteryView, FullAndEmptyCharge) {
    struct Case {
        double charge;
        const char* picture;
        qreal width;
    };
    // The segment's width follows the charge alone, as the capacities stay the same in each row. A
    // charge of 130 gives 1.3 * 260 = 338, wider than the bar, and NaN counts as zero.
    const Case cases[] = {{100, "Battery-5", 260}, {0, "Battery-1", 0}, {std::nan(""), "Battery-1", 0},
                          {130, "Battery-5", 338}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charge);
        BatteryView::Reading reading = charging();
        reading.charge = c.charge;
        BatteryView view(fixture(reading));
        const RecordingCanvas canvas = draw(view);
        EXPECT_EQ(canvas.ops(Kind::Picture)[0].picture, c.picture);
        EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{c.width}));
        // The bar ends at 120 + 260 = 380, so the part of an overlong segment beyond that must be
        // clipped away.
        EXPECT_LE(segments(canvas)[0].visible().right(), 380);
    }
}

TEST(BatteryView, PictureNumberIsAFifthOfTheChargeFromOneToFive) {
    // The charge is divided by 20, rounded down, raised by one and held between 1 and 5: 39.9
    // gives 2, while 100 would give 6 and becomes 5. NaN and infinity both give 1, so infinity
    // does not count as a full battery.
    const std::pair<double, int> cases[] = {{0, 1},   {19, 1},  {20, 2},   {39.9, 2}, {40, 3},
                                            {60, 4},  {79, 4},  {80, 5},   {100, 5},  {119, 5},
                                            {120, 5}, {250, 5}, {-10, 1},  {std::nan(""), 1}, {INFINITY, 1}};
    for (const auto& [charge, number] : cases) EXPECT_EQ(BatteryView::pictureNumber(charge), number) << charge;
}

TEST(BatteryView, NoBatteryDrawsNothing) {
    Counted counted;
    // The source has a complete reading to offer, so the empty canvas can only come from present
    // saying no.
    BatteryView view(fixture(charging(), false, &counted));
    const RecordingCanvas canvas = draw(view);
    EXPECT_TRUE(canvas.ops().empty());
    EXPECT_EQ(counted.presentCalls, 1);
    EXPECT_EQ(counted.readCalls, 0);
}

TEST(BatteryView, BatteryGoneBeforeTheReadingDrawsNothingAndLogs) {
    // present says yes and read then returns nothing, like a battery removed between the two
    // calls.
    BatteryView view(fixture(std::nullopt, true));
    testing::internal::CaptureStderr();
    const RecordingCanvas canvas = draw(view);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(canvas.ops().empty());
    EXPECT_EQ(log, "No Battery Service Found\n");
}

TEST(BatteryView, ColourPairsByExactName) {
    // The match is case-sensitive, and a name that is not known gets the colours of "empty".
    const std::pair<const char*, const char*> cases[] = {
        {"charged", "charged"}, {"empty", "empty"}, {"Charged", "empty"}, {"", "empty"}};
    for (const auto& [name, item] : cases) {
        EXPECT_EQ(BatteryView::colorsForBattery(name).fillColor, themePair(item).fillColor) << name;
        EXPECT_EQ(BatteryView::colorsForBattery(name).strokeColor, themePair(item).strokeColor) << name;
    }
    // If the theme gave both items the same fill, the fill checks in the table could not tell a
    // wrong choice from a right one.
    EXPECT_NE(themePair("charged").fillColor, themePair("empty").fillColor);
}

// The real reader over a battery folder of the test's own.
TEST(BatteryView, ReadsTheFirstBatteryOfThePowerSupplies) {
    testsupport::TempDir root;
    // The kernel gives charge in microampere-hours and time in seconds: 3950000 becomes 3950 mAh,
    // and 3900 seconds are 65 minutes, shown as "1:05".
    const std::map<std::string, std::string> files = {
        {"type", "Battery"},         {"status", "Charging"},          {"charge_now", "3950000"},
        {"charge_full", "5000000"}, {"cycle_count", "321"},          {"time_to_full_now", "3900"},
        {"scope", "System"}};
    for (const auto& [file, value] : files) root.write("sys/class/power_supply/BAT0/" + file, value + "\n");
    BatteryView view(BatteryView::Source::system(root.path()));
    EXPECT_EQ(textsDrawn(draw(view)), QStringList({"1:05", "Charging", "Charge Cycles: 321",
                                                   "Current Capacity: 3950 mAh ", "Max Capacity: 5000 mAh"}));

    testsupport::TempDir none;
    BatteryView without(BatteryView::Source::system(none.path()));
    testing::internal::CaptureStdout();  // the reader prints that it found no battery
    const RecordingCanvas nothing = draw(without);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(nothing.ops().empty());
}

}  // namespace

namespace {

// A driver that publishes only the percentage: the charge is drawn, the capacities are unknown.
TEST(BatteryView, PercentageOnlyBatteryShowsItsChargeAndUnknownCapacities) {
    testsupport::TempDir root;
    // Neither charge nor energy files exist, so both capacities show "--", and without a time file
    // the time is "0:00". The percentage alone still picks the picture: 73 / 20 rounds down to 3,
    // plus one is 4.
    for (const auto& [file, value] : std::map<std::string, std::string>{
             {"type", "Battery"}, {"status", "Discharging"}, {"capacity", "73"}, {"cycle_count", "5"}})
        root.write("sys/class/power_supply/BAT0/" + file, value + "\n");
    BatteryView view(BatteryView::Source::system(root.path()));
    const RecordingCanvas canvas = draw(view);
    EXPECT_EQ(textsDrawn(canvas), QStringList({"0:00", "Not Charging", "Charge Cycles: 5", "Current Capacity: --",
                                               "Max Capacity: --"}));
    ASSERT_EQ(canvas.ops(Kind::Picture).size(), 1u);
    EXPECT_EQ(canvas.ops(Kind::Picture)[0].picture, "Battery-4");
}

}  // namespace
