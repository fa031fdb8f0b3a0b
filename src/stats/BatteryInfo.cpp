/*
 * Reads the state of the machine's battery from the kernel's power_supply folder and answers in
 * mAh, mA, minutes and hundredths of a degree. open() picks a battery and stores its paths in a
 * process-wide table guarded by a mutex; the object keeps just the token it got back. The named
 * getters go through property(), which resolves the token and reads the files behind the key;
 * charge() and capacitiesKnown() also resolve it themselves. open() must come first: without a
 * valid token property() answers 0, the same value it gives for a figure the driver does not
 * report.
 */
#include "BatteryInfo.h"

#include "KernelFiles.h"
#include "platform/Console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace stats {

namespace {

constexpr const char* kSource = __FILE__;

// An open handle: the battery's folder and the folder of every supply beside it.
struct Supply {
    std::string battery;
    std::string supplies;
};

// Handles are tokens into this table, never file descriptors, and never reused: a record
// copied before close() holds a number that no longer resolves.
class HandleTable {
public:
    std::uint32_t add(Supply supply) {
        std::lock_guard lock(mutex_);
        // 0 means "not open" to Battery, so the counter steps over it when it wraps.
        if (++last_ == 0) ++last_;
        open_.emplace(last_, std::move(supply));
        return last_;
    }
    bool release(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        return open_.erase(handle) == 1;
    }
    // Returns a copy, so the caller reads the files without holding the lock and a close() on
    // another thread cannot pull the paths away.
    std::optional<Supply> find(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        auto it = open_.find(handle);
        if (it == open_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::mutex mutex_;
    std::uint32_t last_ = 0;
    std::map<std::uint32_t, Supply> open_;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

std::vector<std::string> supplyNames(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    // readdir promises no order; sorting makes open() pick the same battery each time when there
    // are several.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be read gives an empty string, which then matches none of the words it is
// compared with.
std::string text(const std::string& folder, const char* name) {
    return KernelFiles::readTrimmed(folder + "/" + name).value_or(std::string());
}

std::optional<std::int64_t> number(const std::string& folder, const char* name) {
    return KernelFiles::readInteger(folder + "/" + name);
}

// A capacity in mAh from charge_<kind> (µAh), or from energy_<kind> (µWh) at the design
// voltage or, when the driver gives none, the present voltage (µV). None when the supply
// reports neither, or figures no battery has.
std::optional<std::int64_t> capacity(const std::string& folder, const std::string& kind) {
    // Charge is preferred because it needs no voltage. By energy, 48000000 µWh at 12000000 µV is
    // 48000000 * 1000 / 12000000 = 4000 mAh.
    if (std::optional<std::int64_t> charge = number(folder, ("charge_" + kind).c_str())) {
        if (*charge < 0) return std::nullopt;
        return *charge / 1000;
    }
    std::optional<std::int64_t> energy = number(folder, ("energy_" + kind).c_str());
    if (!energy || *energy < 0) return std::nullopt;
    for (const char* name : {"voltage_min_design", "voltage_now"}) {
        std::optional<std::int64_t> voltage = number(folder, name);
        if (!voltage || *voltage <= 0) continue;
        const double milli = static_cast<double>(*energy) * 1000.0 / static_cast<double>(*voltage);
        // A tiny voltage can push the quotient past the 64-bit range, where the conversion below
        // would be undefined.
        if (!(milli < 9.0e18)) return std::nullopt;
        return static_cast<std::int64_t>(milli);
    }
    return std::nullopt;
}

// Minutes until full (charging) or empty (discharging): the driver's own estimate, or the
// charge left to move divided by the present current.
std::int64_t minutesRemaining(const std::string& folder) {
    const std::string status = text(folder, "status");
    const bool charging = status == "Charging";
    if (!charging && status != "Discharging") return 0;
    // The driver's estimate is in seconds: 5400 gives 90 minutes, and a negative one counts as 0.
    if (std::optional<std::int64_t> seconds = number(folder, charging ? "time_to_full_now" : "time_to_empty_now")) {
        return std::max<std::int64_t>(*seconds, 0) / 60;
    }
    std::optional<std::int64_t> now, full, rate;
    // Amount and rate must come from the same family, µAh with µA or µWh with µW, so that their
    // quotient is in hours. Charging at 500000 µA from 3000000 to 4000000 µAh leaves 1000000,
    // which is 2 hours or 120 minutes.
    if ((now = number(folder, "charge_now"))) {
        full = number(folder, "charge_full");
        rate = number(folder, "current_now");
    } else if ((now = number(folder, "energy_now"))) {
        full = number(folder, "energy_full");
        rate = number(folder, "power_now");
    }
    if (!now || !rate || *rate == 0) return 0;
    // In floating point: absurd figures must not overflow.
    const double left = charging ? (full ? static_cast<double>(*full) - static_cast<double>(*now) : 0)
                                 : static_cast<double>(*now);
    // Also ends here when charging with no full figure, or with one at or below the present
    // charge.
    if (!(left > 0)) return 0;
    // The sign of the rate is dropped, since a driver may report a discharge as negative; the
    // status has already told the direction.
    const double minutes = left / std::abs(static_cast<double>(*rate)) * 60;
    return minutes < 9.0e18 ? static_cast<std::int64_t>(minutes) : 0;
}

// True as soon as one supply that is not a battery reports itself online. A supply without an
// "online" file counts as offline.
bool externalPower(const Supply& supply) {
    for (const std::string& name : supplyNames(supply.supplies)) {
        const std::string folder = supply.supplies + "/" + name;
        if (text(folder, "type") == "Battery") continue;
        // 1 is a fixed-voltage supply, 2 a programmable one (USB power delivery).
        if (number(folder, "online").value_or(0) > 0) return true;
    }
    return false;
}

}  // namespace

std::string_view Battery::keyText(Key key) {
    switch (key) {
    case Key::ACPowered: return "ExternalConnected";
    case Key::Amperage: return "Amperage";
    case Key::CurrentCapacity: return "CurrentCapacity";
    case Key::CycleCount: return "CycleCount";
    case Key::DesignCapacity: return "DesignCapacity";
    case Key::DesignCycleCount: return "DesignCycleCount9C";
    case Key::FullyCharged: return "FullyCharged";
    case Key::IsCharging: return "IsCharging";
    case Key::MaxCapacity: return "MaxCapacity";
    case Key::Temperature: return "Temperature";
    case Key::TimeRemaining: return "TimeRemaining";
    }
    return {};
}

// Searches by keyText(), so both directions share one set of spellings. A new key must be added to
// this list too, or its text is not found. The match is exact, case included.
std::optional<Battery::Key> Battery::keyFromText(std::string_view text) {
    for (Key key : {Key::ACPowered, Key::Amperage, Key::CurrentCapacity, Key::CycleCount, Key::DesignCapacity,
                    Key::DesignCycleCount, Key::FullyCharged, Key::IsCharging, Key::MaxCapacity, Key::Temperature,
                    Key::TimeRemaining}) {
        if (keyText(key) == text) return key;
    }
    return std::nullopt;
}

std::int32_t Battery::open(const std::string& root) {
    if (service != 0) {
        platform::Console::warning(kSource, "open() - " + std::string(IOSERVICE_BATTERY) + " connection already open");
        return kIOReturnStillOpen;
    }
    // The machine's own battery: a peripheral's (a mouse, a headset) has the scope "Device".
    const std::string supplies = KernelFiles::path(root, "/sys/class/power_supply");
    for (const std::string& name : supplyNames(supplies)) {
        const std::string folder = supplies + "/" + name;
        if (text(folder, "type") != "Battery" || text(folder, "scope") == "Device") continue;
        // A missing "present" file compares unequal to 0, so such a battery is accepted.
        if (number(folder, "present") == 0) continue;  // an empty battery bay
        service = handles().add({folder, supplies});
        return kIOReturnSuccess;
    }
    platform::Console::error(kSource, "open() - " + std::string(IOSERVICE_BATTERY) + " service not found");
    return kIOReturnNotFound;
}

std::int32_t Battery::close() {
    // Releasing the null handle does nothing and succeeds.
    const std::int32_t code = service == 0 || handles().release(service) ? kIOReturnSuccess : kIOReturnNotOpen;
    // Cleared even when the release failed, as it does for a copy whose handle another copy has
    // closed, so open() can be called again.
    service = 0;
    if (code != kIOReturnSuccess) {
        platform::Console::error(kSource, "close() - Failed to close");
    }
    return code;
}

// Resolves the handle on each call, so a copy of a closed battery reads as 0 throughout. Callers
// that must tell a missing capacity from a real 0 use capacitiesKnown().
std::int64_t Battery::property(Key key) const {
    std::optional<Supply> supply = handles().find(service);
    if (!supply) return 0;
    const std::string& folder = supply->battery;
    switch (key) {
    case Key::ACPowered: return externalPower(*supply) ? 1 : 0;
    case Key::Amperage: return number(folder, "current_now").value_or(0) / 1000;
    case Key::CurrentCapacity: return capacity(folder, "now").value_or(0);
    case Key::CycleCount: return number(folder, "cycle_count").value_or(0);
    case Key::DesignCapacity: return capacity(folder, "full_design").value_or(0);
    case Key::DesignCycleCount: return 0;  // no driver reports one
    case Key::FullyCharged: return text(folder, "status") == "Full" ? 1 : 0;
    case Key::IsCharging: return text(folder, "status") == "Charging" ? 1 : 0;
    case Key::MaxCapacity: return capacity(folder, "full").value_or(0);
    case Key::Temperature: {
        const std::int64_t tenths = number(folder, "temp").value_or(0);
        // 298 tenths become 2980 hundredths; a figure of 1000000 tenths or more counts as unknown,
        // which also keeps the product in range.
        return std::abs(tenths) < 1000000 ? tenths * 10 : 0;  // tenths to hundredths
    }
    case Key::TimeRemaining: return minutesRemaining(folder);
    }
    return 0;
}

std::int64_t Battery::currentCapacity() const { return property(Key::CurrentCapacity); }
std::int64_t Battery::maxCapactiy() const { return property(Key::MaxCapacity); }
std::int64_t Battery::designCapacity() const { return property(Key::DesignCapacity); }
std::int64_t Battery::cycleCount() const { return property(Key::CycleCount); }
std::int64_t Battery::designCycleCount() const { return property(Key::DesignCycleCount); }
bool Battery::isACPowered() const { return property(Key::ACPowered) != 0; }
bool Battery::isCharging() const { return property(Key::IsCharging) != 0; }
bool Battery::isCharged() const { return property(Key::FullyCharged) != 0; }
std::int64_t Battery::timeRemaining() const { return property(Key::TimeRemaining); }

// Converts first and rounds up last: 2980 hundredths are 29.8 °C, reported as 30, or 85.64 °F,
// reported as 86.
double Battery::temperature(TemperatureUnit unit) const {
    double degrees = static_cast<double>(property(Key::Temperature)) / 100.0;
    switch (unit) {
    case TemperatureUnit::Fahrenheit: degrees = degrees * 1.8 + 32; break;
    case TemperatureUnit::Kelvin: degrees = degrees + 273.15; break;
    case TemperatureUnit::Celsius: break;
    }
    return std::ceil(degrees);
}

// Looks past property(), which turns a missing figure into 0. Both capacities are needed, because
// charge() divides one by the other.
bool Battery::capacitiesKnown() const {
    std::optional<Supply> supply = handles().find(service);
    return supply && capacity(supply->battery, "now") && capacity(supply->battery, "full");
}

double Battery::charge() const {
    // Some drivers publish only the percentage.
    if (!capacitiesKnown()) {
        if (std::optional<Supply> supply = handles().find(service)) {
            if (std::optional<std::int64_t> percent = number(supply->battery, "capacity"))
                return static_cast<double>(std::clamp<std::int64_t>(*percent, 0, 100));
        }
    }
    const double current = static_cast<double>(currentCapacity());
    const double maximum = static_cast<double>(maxCapactiy());
    // Rounded down, so 100 appears only once the present capacity reaches the full one: 3999 of
    // 4000 mAh is 99.
    return std::floor(current / maximum * 100);
}

std::string Battery::timeRemainingFormatted() const {
    const long long minutes = timeRemaining();
    char buffer[32];
    // Hours, then minutes padded to two digits: 125 minutes print as "2:05", and an unknown time
    // as "0:00".
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", minutes / 60, minutes % 60);
    return buffer;
}

}  // namespace stats
