/*
 * Checks the battery record against a made-up sysfs tree in a temporary folder, whose path is
 * handed to open(). The helpers write the attribute files, open() picks a battery and stores a
 * handle in service, the readers turn the driver's figures into mAh, minutes, percent and degrees,
 * and close() gives the handle up. A handle that was already released, or an attribute the driver
 * lacks, reads as zero in these cases. A failed open or close returns a code and also prints one
 * line, which the cases capture from stdout.
 */
#include "StatsTestSupport.h"
#include "stats/BatteryInfo.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using stats::Battery;
using statstest::isFailureLine;
using statstest::stdoutLines;
using testsupport::TempDir;

namespace {

// Relative, so it can be placed below any root, and ended by a slash, so a supply's name can
// follow directly.
const std::string kSupplies = "sys/class/power_supply/";

// Makes one folder per supply and one file per map entry, each value ended by a newline as sysfs
// ends its own.
void writeSupply(const TempDir& root, const std::string& name, const std::map<std::string, std::string>& files) {
    root.mkdir(kSupplies + name);
    for (const auto& [file, value] : files) root.write(kSupplies + name + "/" + file, value + "\n");
}

// A laptop battery reporting charge in µAh, with a charger beside it.
void writeLaptop(const TempDir& root, std::map<std::string, std::string> battery = {}) {
    std::map<std::string, std::string> files = {
        {"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "2999000"}, {"charge_full", "3000000"},
        {"charge_full_design", "3500000"}, {"cycle_count", "412"}, {"temp", "301"}, {"scope", "System"}};
    // The given entries replace defaults or add to them but cannot take one away. A case that
    // needs an attribute to be absent writes its own supply instead.
    for (const auto& [file, value] : battery) files[file] = value;
    writeSupply(root, "BAT0", files);
    writeSupply(root, "AC", {{"type", "Mains"}, {"online", "0"}});
}

// Opens on construction and closes at the end of the scope, for cases that are only about
// readings. A failed open is reported with EXPECT, as the ASSERT macros return from the function
// and do not compile in a constructor.
struct OpenBattery {
    explicit OpenBattery(const TempDir& root) { EXPECT_EQ(battery.open(root.path()), stats::kIOReturnSuccess); }
    ~OpenBattery() { battery.close(); }
    Battery battery;
};

TEST(Battery, OpenReadClose) {
    TempDir root;
    writeLaptop(root);
    Battery battery;
    // Zero stands for a record that is not open, and close() brings it back.
    EXPECT_EQ(battery.service, 0u);
    ASSERT_EQ(battery.open(root.path()), stats::kIOReturnSuccess);
    EXPECT_NE(battery.service, 0u);
    // The files hold µAh and the readers give mAh: 2999000 / 1000 is 2999.
    EXPECT_EQ(battery.currentCapacity(), 2999);
    EXPECT_EQ(battery.maxCapactiy(), 3000);
    EXPECT_EQ(battery.designCapacity(), 3500);
    EXPECT_EQ(battery.cycleCount(), 412);
    EXPECT_EQ(battery.close(), stats::kIOReturnSuccess);
    EXPECT_EQ(battery.service, 0u);
}

TEST(Battery, SecondOpenWarnsAndKeepsTheHandle) {
    TempDir root;
    writeLaptop(root);
    Battery battery;
    ASSERT_EQ(battery.open(root.path()), stats::kIOReturnSuccess);
    const std::uint32_t first = battery.service;
    std::int32_t code = 0;
    auto lines = stdoutLines([&] { code = battery.open(root.path()); });
    EXPECT_EQ(code, stats::kIOReturnStillOpen);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "WARNING", "BatteryInfo.cpp",
                              "open() - AppleSmartBattery connection already open"));
    EXPECT_EQ(battery.service, first);
    EXPECT_EQ(battery.cycleCount(), 412);
    battery.close();
}

TEST(Battery, ReopenAfterCloseGetsANewHandle) {
    TempDir root;
    writeLaptop(root);
    Battery battery;
    ASSERT_EQ(battery.open(root.path()), stats::kIOReturnSuccess);
    const std::uint32_t first = battery.service;
    battery.close();
    ASSERT_EQ(battery.open(root.path()), stats::kIOReturnSuccess);
    // With a new number for each open, a copy kept from before the close cannot come to refer to
    // the new connection.
    EXPECT_NE(battery.service, first);
    EXPECT_EQ(battery.cycleCount(), 412);
    battery.close();
}

TEST(Battery, CopyOfAReleasedHandleCannotReadOrCloseAgain) {
    TempDir root;
    writeLaptop(root);
    Battery battery;
    ASSERT_EQ(battery.open(root.path()), stats::kIOReturnSuccess);
    // The copy holds the same service number, not a connection of its own, so closing the first
    // record leaves it with a dead handle.
    Battery copy = battery;
    EXPECT_EQ(copy.cycleCount(), 412);
    battery.close();

    EXPECT_EQ(copy.cycleCount(), 0);
    EXPECT_FALSE(copy.isCharging());
    std::int32_t code = 0;
    auto lines = stdoutLines([&] { code = copy.close(); });
    EXPECT_EQ(code, stats::kIOReturnNotOpen);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "BatteryInfo.cpp", "close() - Failed to close"));
    // Even a failed close resets the handle, so the error is not repeated by closing the same
    // record once more.
    EXPECT_EQ(copy.service, 0u);

    // Closing a record that was never open succeeds quietly.
    Battery closed;
    lines = stdoutLines([&] { code = closed.close(); });
    EXPECT_EQ(code, stats::kIOReturnSuccess);
    EXPECT_TRUE(lines.empty());
}

TEST(Battery, NoBatteryServiceFound) {
    struct Case {
        const char* name;
        void (*build)(const TempDir&);
    };
    // A scope of "Device" marks the battery of something attached to the machine, which must not
    // count even when it is the only one there.
    const Case cases[] = {
        {"no power supplies", [](const TempDir&) {}},
        {"only a charger", [](const TempDir& r) { writeSupply(r, "AC", {{"type", "Mains"}, {"online", "1"}}); }},
        {"only a mouse's battery",
         [](const TempDir& r) {
             writeSupply(r, "hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "60"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        c.build(root);
        Battery battery;
        std::int32_t code = 0;
        auto lines = stdoutLines([&] { code = battery.open(root.path()); });
        EXPECT_EQ(code, stats::kIOReturnNotFound);
        EXPECT_EQ(battery.service, 0u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "BatteryInfo.cpp", "open() - AppleSmartBattery service not found"));
    }
}

TEST(Battery, SkipsAPeripheralsBatteryForTheMachinesOwn) {
    TempDir root;
    // This name sorts before BAT0, so taking the first battery in name order would read 1 cycle
    // and not 412.
    writeSupply(root, "AAA_mouse", {{"type", "Battery"}, {"scope", "Device"}, {"cycle_count", "1"}});
    writeLaptop(root);
    OpenBattery open(root);
    EXPECT_EQ(open.battery.cycleCount(), 412);
}

TEST(Battery, ChargeInWholePercentRoundedDown) {
    struct Case {
        const char *now, *full;
        double charge;
    };
    // 2999000 of 3000000 is 99.97 percent and has to read 99, so 100 shows up only once the
    // battery is really full.
    for (const Case& c : {Case{"2999000", "3000000", 99}, Case{"4000000", "5000000", 80}, Case{"3000000", "3000000", 100}}) {
        SCOPED_TRACE(c.now);
        TempDir root;
        writeLaptop(root, {{"charge_now", c.now}, {"charge_full", c.full}});
        OpenBattery open(root);
        EXPECT_EQ(open.battery.charge(), c.charge);
    }
    TempDir root;
    // With a full charge of 0 there is nothing to divide by and no percentage to fall back on, so
    // callers have to expect a result that is not finite.
    writeLaptop(root, {{"charge_full", "0"}});
    OpenBattery open(root);
    EXPECT_FALSE(std::isfinite(open.battery.charge()));
}

TEST(Battery, EnergyFiguresBecomeMilliampereHoursAtTheDesignVoltage) {
    TempDir root;
    // µWh divided by µV gives Ah: 44400000 / 11100000 is 4 Ah, or 4000 mAh. The present voltage of
    // 12.6 V would give about 3523, so the figures also show which of the two voltages was used.
    writeSupply(root, "BAT1",
                {{"type", "Battery"}, {"status", "Full"}, {"energy_now", "44400000"}, {"energy_full", "55500000"},
                 {"energy_full_design", "57720000"}, {"voltage_min_design", "11100000"}, {"voltage_now", "12600000"}});
    OpenBattery open(root);
    EXPECT_EQ(open.battery.currentCapacity(), 4000);
    EXPECT_EQ(open.battery.maxCapactiy(), 5000);
    EXPECT_EQ(open.battery.designCapacity(), 5200);
    EXPECT_EQ(open.battery.charge(), 80);
}

TEST(Battery, TimeRemainingFormatted) {
    struct Case {
        int minutes;
        const char* text;
    };
    for (const Case& c : {Case{0, "0:00"}, Case{59, "0:59"}, Case{60, "1:00"}, Case{605, "10:05"}}) {
        SCOPED_TRACE(c.text);
        TempDir root;
        // The file holds seconds, and the extra 30 must be dropped, not rounded up: 605 minutes
        // are written as 36330, read back as 605 and shown as 10:05.
        writeLaptop(root, {{"time_to_empty_now", std::to_string(c.minutes * 60 + 30)}});
        OpenBattery open(root);
        EXPECT_EQ(open.battery.timeRemaining(), c.minutes);
        EXPECT_EQ(open.battery.timeRemainingFormatted(), c.text);
    }
}

TEST(Battery, TimeRemainingByDirection) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::int64_t minutes;
    };
    // The driver's estimate for the current direction wins: 1800 seconds are 30 minutes. Without
    // one, time is charge over current: filling the missing 1000000 µAh at 2000000 µA takes half
    // an hour, and draining 2000000 at 1000000 takes two, whatever the sign of the current. Rows
    // without a status keep writeLaptop's "Discharging". A full battery reads 0 even with an
    // estimate present.
    const Case cases[] = {
        {"charging, driver's estimate", {{"status", "Charging"}, {"time_to_full_now", "1800"}, {"time_to_empty_now", "60"}}, 30},
        {"discharging, driver's estimate", {{"time_to_full_now", "1800"}, {"time_to_empty_now", "7200"}}, 120},
        {"charging, from the current",
         {{"status", "Charging"}, {"charge_now", "2000000"}, {"charge_full", "3000000"}, {"current_now", "2000000"}}, 30},
        {"discharging, from the current", {{"charge_now", "2000000"}, {"current_now", "-1000000"}}, 120},
        {"no current", {{"current_now", "0"}}, 0},
        {"full", {{"status", "Full"}, {"time_to_empty_now", "7200"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        writeLaptop(root, c.files);
        OpenBattery open(root);
        EXPECT_EQ(open.battery.timeRemaining(), c.minutes);
    }
}

TEST(Battery, TemperatureInThreeUnitsRoundedUp) {
    struct Case {
        const char* tenths;  // as the driver reports it
        double celsius, fahrenheit, kelvin;
    };
    // The driver gives tenths of a degree Celsius, and each unit is rounded up from the exact
    // value: 30.1 °C is 86.18 °F, giving 87, where converting the already rounded 31 would give
    // 88. Up means towards the warmer side, so -5.2 becomes -5.
    for (const Case& c : {Case{"301", 31, 87, 304}, Case{"0", 0, 32, 274}, Case{"-52", -5, 23, 268}}) {
        SCOPED_TRACE(c.tenths);
        TempDir root;
        writeLaptop(root, {{"temp", c.tenths}});
        OpenBattery open(root);
        EXPECT_EQ(open.battery.temperature(), c.celsius);
        EXPECT_EQ(open.battery.temperature(Battery::TemperatureUnit::Fahrenheit), c.fahrenheit);
        EXPECT_EQ(open.battery.temperature(Battery::TemperatureUnit::Kelvin), c.kelvin);
    }
}

TEST(Battery, StatusFlagsAndExternalPower) {
    struct Case {
        const char* status;
        const char* otherType;
        const char* online;
        bool charging, charged, powered;
    };
    // An online value of 2 counts as external power just as 1 does, while a supply of type
    // "Battery" does not, even with online at 1.
    for (const Case& c : {Case{"Charging", "Mains", "1", true, false, true}, Case{"Full", "USB", "1", false, true, true},
                          Case{"Charging", "USB", "2", true, false, true},
                          Case{"Discharging", "Mains", "0", false, false, false},
                          Case{"Not charging", "Battery", "1", false, false, false}}) {
        SCOPED_TRACE(c.status);
        TempDir root;
        writeLaptop(root, {{"status", c.status}});
        // The "Device" scope rules out a battery, but it must not stop a charger from counting.
        // writeLaptop's own AC stays offline, so external power can only come from this supply.
        writeSupply(root, "other", {{"type", c.otherType}, {"online", c.online}, {"scope", "Device"}});
        OpenBattery open(root);
        EXPECT_EQ(open.battery.isCharging(), c.charging);
        EXPECT_EQ(open.battery.isCharged(), c.charged);
        EXPECT_EQ(open.battery.isACPowered(), c.powered);
    }
}

TEST(Battery, PropertiesTheDriverLacksReadZero) {
    TempDir root;
    // The type alone is enough for a battery to be found: a missing scope or present file does not
    // rule it out.
    writeSupply(root, "BAT0", {{"type", "Battery"}});
    OpenBattery open(root);
    EXPECT_EQ(open.battery.currentCapacity(), 0);
    EXPECT_EQ(open.battery.maxCapactiy(), 0);
    EXPECT_EQ(open.battery.designCapacity(), 0);
    EXPECT_EQ(open.battery.cycleCount(), 0);
    EXPECT_EQ(open.battery.designCycleCount(), 0);
    EXPECT_EQ(open.battery.timeRemaining(), 0);
    EXPECT_EQ(open.battery.timeRemainingFormatted(), "0:00");
    EXPECT_EQ(open.battery.temperature(), 0.0);
    EXPECT_FALSE(open.battery.isCharging());
    EXPECT_FALSE(open.battery.isCharged());
    EXPECT_FALSE(open.battery.isACPowered());
}

TEST(Battery, ReadingsAreFreshOnEveryCall) {
    TempDir root;
    writeLaptop(root);
    OpenBattery open(root);
    EXPECT_EQ(open.battery.cycleCount(), 412);
    // Changed behind the open handle; a value kept from open() would still read 412.
    root.write(kSupplies + "BAT0/cycle_count", "413\n");
    EXPECT_EQ(open.battery.cycleCount(), 413);
}

TEST(Battery, ThisMachineOpensOrReportsNoBattery) {
    Battery battery;
    std::int32_t code = 0;
    // Without an argument open() looks at the real machine, so either outcome is accepted. The
    // captured lines are ignored, since a machine without a battery prints an error here.
    stdoutLines([&] { code = battery.open(); });
    ASSERT_TRUE(code == stats::kIOReturnSuccess || code == stats::kIOReturnNotFound);
    if (code == stats::kIOReturnSuccess) {
        EXPECT_GE(battery.cycleCount(), 0);
        EXPECT_GE(battery.maxCapactiy(), 0);
        EXPECT_EQ(battery.close(), stats::kIOReturnSuccess);
    }
}

}  // namespace

namespace {

// Drivers that give less than the charge figures: energy without a design voltage, or only
// the percentage.
TEST(BatteryFallbacks, EnergyAtThePresentVoltageThenThePercentage) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        bool known;
        std::int64_t current, full;
        double charge;
    };
    // The first row converts with voltage_now, 44400000 / 11100000 giving 4000 mAh, and its charge
    // of 80 comes from those figures and not from the driver's 73. In the other rows a figure is
    // missing or unusable, so the charge falls back to the percentage, held to at most 100. A
    // negative charge reads as 0 while the valid full figure stays 5000. The huge energy at 1 µV
    // would not fit 64 bits as mAh and counts as unknown.
    const Case cases[] = {
        {"energy with the present voltage only",
         {{"energy_now", "44400000"}, {"energy_full", "55500000"}, {"voltage_now", "11100000"}, {"capacity", "73"}},
         true, 4000, 5000, 80},
        {"percentage only", {{"capacity", "73"}}, false, 0, 0, 73},
        {"energy without any voltage", {{"energy_now", "44400000"}, {"energy_full", "55500000"}, {"capacity", "73"}},
         false, 0, 0, 73},
        {"negative charge", {{"charge_now", "-5"}, {"charge_full", "5000000"}, {"capacity", "40"}}, false, 0, 5000, 40},
        {"percentage above 100", {{"capacity", "250"}}, false, 0, 0, 100},
        {"huge energy", {{"energy_now", "9223372036854775807"}, {"energy_full", "9223372036854775807"},
                         {"voltage_now", "1"}, {"capacity", "10"}}, false, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        std::map<std::string, std::string> files = c.files;
        // Added to a copy of the row's files, so each row lists only the figures it is about.
        files["type"] = "Battery";
        files["status"] = "Discharging";
        writeSupply(root, "BAT0", files);
        OpenBattery open(root);
        EXPECT_EQ(open.battery.capacitiesKnown(), c.known);
        EXPECT_EQ(open.battery.currentCapacity(), c.current);
        EXPECT_EQ(open.battery.maxCapactiy(), c.full);
        EXPECT_EQ(open.battery.charge(), c.charge);
    }
}

TEST(BatteryFallbacks, ABatteryThatIsNotPresentIsNoBattery) {
    TempDir root;
    writeSupply(root, "BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}});
    Battery battery;
    std::vector<std::string> lines = stdoutLines([&] { EXPECT_EQ(battery.open(root.path()), stats::kIOReturnNotFound); });
    EXPECT_EQ(battery.service, 0u);
    // A second bay that holds one is found.
    writeSupply(root, "BAT1", {{"type", "Battery"}, {"present", "1"}, {"capacity", "55"}});
    // BAT0 is still listed and still empty, so open() has to go past it and not give up at the
    // first supply of type "Battery".
    OpenBattery open(root);
    EXPECT_EQ(open.battery.charge(), 55);
}

TEST(BatteryFallbacks, AbsurdFiguresGiveNoUndefinedArithmetic) {
    TempDir root;
    // The charge still missing would be twice 9223372036854775807, beyond 64 bits, and signed
    // overflow is undefined in C++. Such figures have to be caught before the subtraction and read
    // as 0, as does a temperature of that size.
    writeLaptop(root, {{"temp", "9223372036854775807"}, {"status", "Charging"}, {"charge_now", "-9223372036854775807"},
                       {"charge_full", "9223372036854775807"}, {"current_now", "1"}});
    OpenBattery open(root);
    EXPECT_EQ(open.battery.temperature(), 0.0);
    EXPECT_EQ(open.battery.timeRemaining(), 0);
    EXPECT_EQ(open.battery.timeRemainingFormatted(), "0:00");
}

}  // namespace
