#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stats {

// Return codes of open() and close().
inline constexpr std::int32_t kIOReturnSuccess = 0;
inline constexpr std::int32_t kIOReturnNotOpen = static_cast<std::int32_t>(0xE00002CD);
inline constexpr std::int32_t kIOReturnStillOpen = static_cast<std::int32_t>(0xE00002D2);
inline constexpr std::int32_t kIOReturnNotFound = static_cast<std::int32_t>(0xE00002F0);

// The battery reader: the first battery of /sys/class/power_supply below a root folder.
// open() finds it and stores a handle, the readers query the supply afresh on every call,
// close() releases the handle. The handle is a token, never reused: a copy of a record
// whose handle was released reads 0 and false and cannot close it a second time.
class Battery {
public:
    enum class TemperatureUnit { Celsius, Fahrenheit, Kelvin };

    // 0 while closed.
    std::uint32_t service = 0;

    Battery() = default;

    // kIOReturnSuccess, kIOReturnStillOpen (already open; the handle stays) or
    // kIOReturnNotFound (no battery; the record stays closed).
    std::int32_t open(const std::string& root = "/");
    // The release's code; the record is closed afterwards in every case.
    std::int32_t close();

    // Capacities in mAh. A property the supply lacks, or a closed record, reads 0 / false.
    std::int64_t currentCapacity() const;
    std::int64_t maxCapactiy() const;
    std::int64_t designCapacity() const;
    std::int64_t cycleCount() const;
    std::int64_t designCycleCount() const;
    bool isACPowered() const;
    bool isCharging() const;
    bool isCharged() const;
    // Minutes: to full while charging, to empty while discharging.
    std::int64_t timeRemaining() const;
    // Whole degrees, rounded up.
    double temperature(TemperatureUnit unit = TemperatureUnit::Celsius) const;

    // Whether the supply gives the present and full-charge capacities (in charge, or in
    // energy with a voltage); the capacity readers give 0 otherwise.
    bool capacitiesKnown() const;
    // Whole percent, rounded down; not finite when the full-charge capacity is 0. Without
    // capacities, the percentage the driver publishes.
    double charge() const;
    // "h:mm".
    std::string timeRemainingFormatted() const;

private:
    static constexpr std::string_view IOSERVICE_BATTERY = "AppleSmartBattery";

    enum class Key {
        ACPowered,
        Amperage,
        CurrentCapacity,
        CycleCount,
        DesignCapacity,
        DesignCycleCount,
        FullyCharged,
        IsCharging,
        MaxCapacity,
        Temperature,
        TimeRemaining,
    };
    static std::string_view keyText(Key key);
    static std::optional<Key> keyFromText(std::string_view text);

    // The property's current value as the registry gives it (Booleans as 0 or 1, the
    // temperature in hundredths of a degree Celsius); 0 when unavailable.
    std::int64_t property(Key key) const;
};

}  // namespace stats
