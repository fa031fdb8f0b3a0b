// Any contents for the files of /proc and /sys that the statistics read, below a scratch
// root: every reader returns. The input is the files' contents one after the other,
// separated by NUL bytes, in the order of kFiles; a file without content is absent.
#include "FuzzFiles.h"
#include "stats/BatteryInfo.h"
#include "stats/ProcessInfo.h"
#include "stats/SystemInfo.h"
#include "stats/VolumeInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using stats::System;

namespace {

// The position of an entry decides which piece of the input it receives. Adding or moving an entry
// therefore changes what an already saved input means; appending at the end leaves the earlier
// pieces where they were.
constexpr const char* kFiles[] = {
    "proc/stat",
    "proc/meminfo",
    "proc/cpuinfo",
    "proc/loadavg",
    "proc/1/status",
    "proc/1/stat",
    "proc/self/mountinfo",
    "sys/devices/system/cpu/online",
    "sys/devices/system/cpu/cpu0/topology/physical_package_id",
    "sys/devices/system/cpu/cpu0/topology/core_id",
    "sys/devices/system/cpu/cpu0/cpufreq/scaling_max_freq",
    "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq",
    "sys/devices/system/memory/block_size_bytes",
    "sys/devices/system/memory/memory0/online",
    "sys/class/thermal/thermal_zone0/temp",
    "sys/class/thermal/thermal_zone0/trip_point_0_type",
    "sys/class/thermal/thermal_zone0/trip_point_0_temp",
    "sys/class/power_supply/BAT0/type",
    "sys/class/power_supply/BAT0/present",
    "sys/class/power_supply/BAT0/status",
    "sys/class/power_supply/BAT0/capacity",
    "sys/class/power_supply/BAT0/charge_now",
    "sys/class/power_supply/BAT0/charge_full",
    "sys/class/power_supply/BAT0/energy_now",
    "sys/class/power_supply/BAT0/energy_full",
    "sys/class/power_supply/BAT0/voltage_now",
    "sys/class/power_supply/BAT0/voltage_min_design",
    "sys/class/power_supply/BAT0/current_now",
    "sys/class/power_supply/BAT0/power_now",
    "sys/class/power_supply/BAT0/time_to_empty_now",
    "sys/class/power_supply/BAT0/temp",
    "sys/class/power_supply/BAT0/cycle_count",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const char* file : kFiles) {
        // For the input "a", NUL, NUL, "b", proc/stat gets "a", proc/meminfo is removed and
        // proc/cpuinfo gets "b".
        const std::size_t end = input.find('\0');
        // Without a further NUL, end is npos and substr takes all that is left.
        const std::string_view content = input.substr(0, end);
        // The scratch folder outlives one call, so a file from the previous input must be deleted,
        // or the result would depend on the inputs that ran before.
        if (content.empty()) fuzzsupport::removeFile(file);
        else fuzzsupport::writeFile(file, content);
        // Once the input is used up the view stays empty, so each remaining file is removed. Bytes
        // after the NUL that ends the last file's piece are ignored.
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    const std::string& root = fuzzsupport::scratchFolder();

    // A new object for each input keeps its state from carrying over. usageCPU runs twice on it
    // with the files unchanged, which covers a second reading without any progress in the
    // counters. The results are dropped because any value is acceptable here: only a crash or a
    // hang counts.
    System system;
    (void)system.usageCPU(root);
    (void)system.usageCPU(root);
    (void)System::physicalCores(root);
    (void)System::logicalCores(root);
    (void)System::physicalMemory(System::Unit::Gigabyte, root);
    (void)System::memoryUsage(root);
    (void)System::CPUPowerLimit(root);
    (void)System::loadAverage(System::LOAD_AVG::SHORT, root);
    (void)System::loadAverage(System::LOAD_AVG::LONG, root);
    (void)System::machFactor(root);
    (void)System::processCounts(root);
    (void)System::uptime(root, 2000000000);
    (void)System::thermalLevel(root);
    (void)stats::ProcessAPI::list(root);
    (void)stats::VolumeInfo::mountedVolumes(root);

    stats::Battery battery;
    // The getters run only after a successful open, and close is paired with it. Inputs that
    // describe no usable battery end here.
    if (battery.open(root) == stats::kIOReturnSuccess) {
        (void)battery.charge();
        (void)battery.capacitiesKnown();
        (void)battery.designCapacity();
        (void)battery.cycleCount();
        (void)battery.isCharging();
        (void)battery.isCharged();
        (void)battery.isACPowered();
        (void)battery.timeRemainingFormatted();
        for (auto unit : {stats::Battery::TemperatureUnit::Celsius, stats::Battery::TemperatureUnit::Fahrenheit,
                          stats::Battery::TemperatureUnit::Kelvin})
            (void)battery.temperature(unit);
        battery.close();
    }
    return 0;
}
