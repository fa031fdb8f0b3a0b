#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace stats {

// Host statistics, read from /proc and /sys below a root folder ("/" outside tests) at the
// moment of each call. Nothing is kept but the page size and, in a System value, the
// processor tick counters of its previous usageCPU() reading.
class System {
public:
    // Byte units; the raw value is the number of bytes.
    enum class Unit { Byte, Kilobyte, Megabyte, Gigabyte };
    static double rawValue(Unit unit);
    // The unit whose raw value is exactly `raw`; nullopt for any other number.
    static std::optional<Unit> unitFromRawValue(double raw);

    // Which load figures loadAverage() reads.
    enum class LOAD_AVG { SHORT, LONG };

    enum class ThermalLevel { Normal, Danger, Crisis, NotPublished, Unknown };
    // "Normal", "Danger", "Crisis", "Not Published", "Unknown".
    static std::string rawValue(ThermalLevel level);
    // Exact, case-sensitive match of the raw text; nullopt otherwise.
    static std::optional<ThermalLevel> thermalLevelFromRawValue(const std::string& raw);

    // Tick counter indexes of host_cpu_load_info::cpu_ticks.
    static constexpr std::size_t CPU_STATE_USER = 0;
    static constexpr std::size_t CPU_STATE_SYSTEM = 1;
    static constexpr std::size_t CPU_STATE_IDLE = 2;
    static constexpr std::size_t CPU_STATE_NICE = 3;

    // Processor ticks since boot, in the order user, system, idle, nice. 64-bit, so they do
    // not wrap on many-core machines.
    struct host_cpu_load_info {
        std::array<std::uint64_t, 4> cpu_ticks{};
    };
    struct host_basic_info {
        std::int32_t physical_cpu = 0;
        std::int32_t logical_cpu = 0;
        std::uint64_t max_mem = 0;  // installed memory, bytes
    };
    // Page counts (pages of PAGE_SIZE bytes).
    struct vm_statistics64 {
        std::uint64_t free_count = 0;
        std::uint64_t active_count = 0;
        std::uint64_t inactive_count = 0;
        std::uint64_t wire_count = 0;
        std::uint64_t compressor_page_count = 0;
    };
    // Load averages and load factors, scaled by 1000.
    struct host_load_info {
        std::array<std::int32_t, 3> avenrun{};
        std::array<std::int32_t, 3> mach_factor{};
    };
    struct processor_set_load_info {
        std::int32_t task_count = 0;
        std::int32_t thread_count = 0;
        std::int32_t load_average = 0;
        std::int32_t mach_factor = 0;
    };

    // Results.
    struct CPULoad {
        double system = 0, user = 0, idle = 0, nice = 0;
        double total = 0;  // ticks counted, not a percentage
    };
    struct MemoryUsage {  // gigabytes of 1073741824 bytes
        double free = 0, active = 0, inactive = 0, wired = 0, compressed = 0;
    };
    struct PowerLimit {  // -1 for a value that was not read
        double processorSpeed = -1.0;
        std::int64_t processorCount = -1;
        double schedulerTime = -1.0;
    };
    struct Uname {
        std::string sysname, nodename, release, version, machine;
    };
    struct Uptime {
        std::int64_t days = 0, hrs = 0, mins = 0, secs = 0;
    };
    struct ProcessCounts {
        std::int64_t processCount = 0, threadCount = 0;
    };

    // The counters of the previous usageCPU() of this value; all 0 in a new value.
    host_cpu_load_info loadPrevious{};

    System() = default;

    // Shares, in percent, of the ticks counted since the stored counters, then stores the
    // current counters. A counter that went backwards counts 0 ticks for its state; with no
    // tick in between the shares are NaN.
    CPULoad usageCPU(const std::string& root = "/");

    static std::int64_t physicalCores(const std::string& root = "/");
    static std::int64_t logicalCores(const std::string& root = "/");
    static double physicalMemory(Unit unit = Unit::Gigabyte, const std::string& root = "/");
    static MemoryUsage memoryUsage(const std::string& root = "/");
    static PowerLimit CPUPowerLimit(const std::string& root = "/");
    static std::size_t PAGE_SIZE();

    // Further host readings; nothing in the application calls them.
    static std::string platform();  // the machine's hardware name
    static std::string model(const std::string& root = "/");
    static Uname uname();
    static std::array<double, 3> loadAverage(LOAD_AVG type = LOAD_AVG::LONG, const std::string& root = "/");
    static std::array<double, 3> machFactor(const std::string& root = "/");
    static ProcessCounts processCounts(const std::string& root = "/");
    // `now` replaces the current time (tests).
    static Uptime uptime(const std::string& root = "/", std::optional<std::time_t> now = std::nullopt);
    static ThermalLevel thermalLevel(const std::string& root = "/");

private:
    static host_cpu_load_info hostCPULoadInfo(const std::string& root);
    static host_basic_info hostBasicInfo(const std::string& root);
    static vm_statistics64 VMStatistics64(const std::string& root);
    static host_load_info hostLoadInfo(const std::string& root);
    static processor_set_load_info processorLoadInfo(const std::string& root);
};

}  // namespace stats
