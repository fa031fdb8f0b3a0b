/*
 * Checks the readings of System: processor load, memory, cores, power limits, load averages,
 * process counts, uptime and thermal level. Tests write the proc and sys files they need under a
 * TempDir and pass its path as the root, so the expected figures follow from the text written.
 * usageCPU() is the reading with state: it compares the new counters with loadPrevious and then
 * replaces them, so the order of calls on one System matters. Failures show as a printed line plus
 * zeros, -1 or another fallback value, and the tests check both sides. The last test reads the
 * real machine and checks only plausible ranges.
 */
#include "StatsTestSupport.h"
#include "stats/SystemInfo.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using stats::System;
using statstest::isFailureLine;
using statstest::stdoutLines;
using testsupport::TempDir;

namespace {

// Puts a cpu0 line and the boot time after the totals, so a reader that takes counters from the
// wrong line gets other numbers.
std::string statLine(const std::string& counters) { return "cpu  " + counters + "\ncpu0 1 2 3 4\nbtime 1000\n"; }

TEST(SystemUnit, RawValuesArePowersOfTwo) {
    EXPECT_EQ(System::rawValue(System::Unit::Byte), 1.0);
    EXPECT_EQ(System::rawValue(System::Unit::Kilobyte), 1024.0);
    EXPECT_EQ(System::rawValue(System::Unit::Megabyte), 1048576.0);
    EXPECT_EQ(System::rawValue(System::Unit::Gigabyte), 1073741824.0);
}

// The match is exact: 1048575 is one short of a megabyte, and 1000 and 1e9 are decimal sizes, so
// none of them names a unit.
TEST(SystemUnit, MadeOnlyFromAnExactRawValue) {
    EXPECT_EQ(System::unitFromRawValue(1024), System::Unit::Kilobyte);
    EXPECT_EQ(System::unitFromRawValue(1073741824), System::Unit::Gigabyte);
    EXPECT_FALSE(System::unitFromRawValue(1000));
    EXPECT_FALSE(System::unitFromRawValue(1048575));
    EXPECT_FALSE(System::unitFromRawValue(1e9));
}

// --- Processor load

TEST(SystemUsageCPU, FirstReadingCountsEverySinceBootWithTheLinuxStatesMapped) {
    TempDir root;
    // user nice system idle iowait irq softirq steal guest guest_nice
    root.write("proc/stat", statLine("10 20 30 40 50 60 70 80 90 100"));
    // A new System holds zero counters, so the first difference is the whole count since boot: 10
    // + 240 + 90 + 20 = 360. Adding guest and guest_nice as well would count those ticks twice and
    // give 550.
    System system;
    System::CPULoad load = system.usageCPU(root.path());
    // system = system + irq + softirq + steal, idle = idle + iowait; guest is inside user.
    EXPECT_EQ(system.loadPrevious.cpu_ticks[System::CPU_STATE_USER], 10u);
    EXPECT_EQ(system.loadPrevious.cpu_ticks[System::CPU_STATE_SYSTEM], 240u);
    EXPECT_EQ(system.loadPrevious.cpu_ticks[System::CPU_STATE_IDLE], 90u);
    EXPECT_EQ(system.loadPrevious.cpu_ticks[System::CPU_STATE_NICE], 20u);
    EXPECT_EQ(load.total, 360.0);
    EXPECT_DOUBLE_EQ(load.system, 240.0 / 360 * 100);
    EXPECT_DOUBLE_EQ(load.user, 10.0 / 360 * 100);
    EXPECT_DOUBLE_EQ(load.idle, 90.0 / 360 * 100);
    EXPECT_DOUBLE_EQ(load.nice, 20.0 / 360 * 100);
}

TEST(SystemUsageCPU, SharesOfTheTicksBetweenTwoReadings) {
    TempDir root;
    root.write("proc/stat", statLine("330 30 110 650 0 0 0 0 0 0"));
    System system;
    // The array order differs from the file order, which is user, nice, system, idle. The
    // differences are user 30, system 10, idle 70 and nice 10, 120 in all, so user is 30 / 120 =
    // 25 % and idle 70 / 120 = 58.33 %.
    system.loadPrevious.cpu_ticks = {300, 100, 580, 20};  // user, system, idle, nice
    System::CPULoad load = system.usageCPU(root.path());
    EXPECT_EQ(load.total, 120.0);
    EXPECT_DOUBLE_EQ(load.system, 8.333333333333333);
    EXPECT_DOUBLE_EQ(load.user, 25.0);
    EXPECT_DOUBLE_EQ(load.idle, 58.333333333333336);
    EXPECT_DOUBLE_EQ(load.nice, 8.333333333333333);
    EXPECT_DOUBLE_EQ(load.system + load.user + load.idle + load.nice, 100.0);
    // The new reading has replaced the old one and is the base for the next call.
    EXPECT_EQ(system.loadPrevious.cpu_ticks, (std::array<std::uint64_t, 4>{330, 110, 650, 30}));
}

// The second call finds the same counters, so each share is 0 / 0. Callers have to expect NaN when
// they poll faster than the counters move.
TEST(SystemUsageCPU, NoTickBetweenReadingsGivesNotANumber) {
    TempDir root;
    root.write("proc/stat", statLine("330 30 110 650 5 0 0 0 0 0"));
    System system;
    system.usageCPU(root.path());
    System::CPULoad load = system.usageCPU(root.path());
    EXPECT_EQ(load.total, 0.0);
    EXPECT_TRUE(std::isnan(load.system));
    EXPECT_TRUE(std::isnan(load.user));
    EXPECT_TRUE(std::isnan(load.idle));
    EXPECT_TRUE(std::isnan(load.nice));
}

TEST(SystemUsageCPU, CounterGoingBackwardsCountsNoTicksForItsState) {
    TempDir root;
    // iowait fell, so idle went from 700 to 650; the other states moved on.
    root.write("proc/stat", statLine("310 0 110 600 50 0 0 0 0 0"));
    System system;
    // Idle is now 600 + 50 = 650 against 700 before. The unsigned difference would wrap to a huge
    // number, so it counts as 0. User and system each gained 10, which makes the total 20 and each
    // share 50 %.
    system.loadPrevious.cpu_ticks = {300, 100, 700, 0};
    System::CPULoad load = system.usageCPU(root.path());
    EXPECT_EQ(load.total, 20.0);
    EXPECT_EQ(load.idle, 0.0);
    EXPECT_EQ(load.user, 50.0);
    EXPECT_EQ(load.system, 50.0);
}

TEST(SystemUsageCPU, CountersBeyondThirtyTwoBits) {
    TempDir root;
    // Both counters are above 4294967295, the largest 32-bit value. User and idle each gain 100,
    // so a cut to 32 bits anywhere would show up in the stored or computed figures.
    root.write("proc/stat", statLine("5000000000 0 0 5000000100 0 0 0 0 0 0"));
    System system;
    system.loadPrevious.cpu_ticks = {4999999900, 0, 5000000000, 0};
    System::CPULoad load = system.usageCPU(root.path());
    EXPECT_EQ(load.total, 200.0);
    EXPECT_EQ(load.user, 50.0);
    EXPECT_EQ(load.idle, 50.0);
}

TEST(SystemUsageCPU, FailedReadPrintsOneLineAndStoresZeros) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        const char* code;
    };
    // A missing file reports 2 (ENOENT). Text that doesn't parse reports 22 (EINVAL), and that
    // includes a cpu line with only three counters.
    for (const Case& c : {Case{"missing", nullptr, "2"}, Case{"not a cpu line", "intr 1 2 3\n", "22"},
                          Case{"too few counters", "cpu 1 2 3\n", "22"}}) {
        SCOPED_TRACE(c.name);
        TempDir root;
        if (c.content) root.write("proc/stat", c.content);
        System system;
        // Non-zero counters, so that the zeros checked at the end prove that the failed read
        // overwrote them. Each difference from them would be negative and counts as 0, which is
        // why the total is 0 and the shares are NaN.
        system.loadPrevious.cpu_ticks = {1, 2, 3, 4};
        System::CPULoad load;
        auto lines = stdoutLines([&] { load = system.usageCPU(root.path()); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp",
                                  std::string("hostCPULoadInfo() - kern_result_t = ") + c.code));
        EXPECT_EQ(load.total, 0.0);
        EXPECT_TRUE(std::isnan(load.user));
        // With zeros stored, the next good reading counts from boot again, as it does for a new
        // System.
        EXPECT_EQ(system.loadPrevious.cpu_ticks, (std::array<std::uint64_t, 4>{0, 0, 0, 0}));
    }
}

TEST(SystemUsageCPU, CopiesKeepTheirOwnCounters) {
    TempDir root;
    root.write("proc/stat", statLine("100 0 0 100 0 0 0 0 0 0"));
    System first;
    first.usageCPU(root.path());
    System copy = first;
    root.write("proc/stat", statLine("150 0 0 150 0 0 0 0 0 0"));
    // The copy starts from the 100 + 100 ticks it took over and sees 150 + 150, a difference of
    // 100. The original keeps its own 100.
    EXPECT_EQ(copy.usageCPU(root.path()).total, 100.0);
    EXPECT_EQ(first.loadPrevious.cpu_ticks[System::CPU_STATE_USER], 100u);
    // A new System sees all 300 ticks, so no counters are shared between objects.
    EXPECT_EQ(System().usageCPU(root.path()).total, 300.0);
}

// --- Memory and cores

constexpr const char* kMeminfo =
    "MemTotal:       16777216 kB\n"
    "MemFree:         1048576 kB\n"
    "MemAvailable:    9999999 kB\n"
    "Active:          2097152 kB\n"
    "Inactive:         524288 kB\n"
    "Active(anon):     111111 kB\n"
    "Inactive(file):   222222 kB\n"
    "Unevictable:      131072 kB\n"
    "SReclaimable:     333333 kB\n"
    "SUnreclaim:       131072 kB\n"
    "KernelStack:       65536 kB\n"
    "PageTables:        65536 kB\n"
    "Percpu:           131072 kB\n"
    "Zswap:            262144 kB\n"
    "HugePages_Total:       0\n";

// The file counts in kB, and 1048576 kB make one GiB. Wired adds up to 131072 + 131072 + 65536 +
// 65536 + 131072 = 524288 kB, or 0.5. Active(anon), Inactive(file) and SReclaimable carry odd
// values, so that matching a field by its prefix or adding the wrong one breaks the exact
// comparisons.
TEST(SystemMemory, PageStatesInGibibytesByFieldName) {
    TempDir root;
    root.write("proc/meminfo", kMeminfo);
    System::MemoryUsage memory = System::memoryUsage(root.path());
    EXPECT_EQ(memory.free, 1.0);
    EXPECT_EQ(memory.active, 2.0);
    EXPECT_EQ(memory.inactive, 0.5);
    EXPECT_EQ(memory.wired, 0.5);  // Unevictable + SUnreclaim + KernelStack + PageTables + Percpu
    EXPECT_EQ(memory.compressed, 0.25);
}

TEST(SystemMemory, MissingFieldsCountZero) {
    TempDir root;
    // Active(anon) is present while Active is not: the longer name must not stand in for the
    // shorter one.
    root.write("proc/meminfo", "MemTotal: 1048576 kB\nMemFree: 262144 kB\nActive(anon): 5 kB\n");
    System::MemoryUsage memory = System::memoryUsage(root.path());
    EXPECT_EQ(memory.free, 0.25);
    EXPECT_EQ(memory.active, 0.0);
    EXPECT_EQ(memory.inactive, 0.0);
    EXPECT_EQ(memory.wired, 0.0);
    EXPECT_EQ(memory.compressed, 0.0);
}

TEST(SystemMemory, UnreadableGivesZerosAfterOneLine) {
    TempDir root;
    System::MemoryUsage memory;
    auto lines = stdoutLines([&] { memory = System::memoryUsage(root.path()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "VMStatistics64() - kern_result_t = 2"));
    // None of the five figures may be negative, so a sum of 0 stands for five zeros.
    EXPECT_EQ(memory.free + memory.active + memory.inactive + memory.wired + memory.compressed, 0.0);
}

// Describes one logical CPU. Core numbers repeat from package to package, so a physical core is
// known only by the pair of package and core.
void writeTopology(const TempDir& root, int cpu, int package, int core) {
    const std::string base = "sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    root.write(base + "physical_package_id", std::to_string(package) + "\n");
    root.write(base + "core_id", std::to_string(core) + "\n");
}

TEST(SystemCores, OnlineCpusAndDistinctCoresOfTheirTopology) {
    TempDir root;
    root.write("proc/meminfo", kMeminfo);
    root.write("sys/devices/system/cpu/online", "0-2,4\n");
    // The online CPUs 0, 1, 2 and 4 give the pairs (0,0), (0,0), (0,1) and (1,0), so there are
    // four logical and three physical cores. CPU 3 has a pair of its own, which would raise the
    // second count to four if offline CPUs were included.
    writeTopology(root, 0, 0, 0);
    writeTopology(root, 1, 0, 0);  // hyper-thread sibling of cpu0
    writeTopology(root, 2, 0, 1);
    writeTopology(root, 3, 0, 7);  // offline: not counted
    writeTopology(root, 4, 1, 0);  // second package, same core number
    EXPECT_EQ(System::logicalCores(root.path()), 4);
    EXPECT_EQ(System::physicalCores(root.path()), 3);
}

TEST(SystemCores, FallBackToCpuinfo) {
    constexpr const char* cpuinfoWithIds =
        "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n\n"
        "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\n";
    constexpr const char* cpuinfoWithoutIds = "processor\t: 0\nBogoMIPS\t: 50\n\nprocessor\t: 1\nBogoMIPS\t: 50\n";
    struct Case {
        const char* name;
        const char* online;  // nullptr: no file
        const char* cpuinfo;
        std::int64_t logical, physical;
    };
    // The two counts fall back separately. In the second case the online list gives 4 logical
    // cores, while the physical ones still come from the two distinct id pairs in cpuinfo. Without
    // any core ids, each processor entry counts as one physical core.
    for (const Case& c : {Case{"no sysfs", nullptr, cpuinfoWithIds, 3, 2},
                          Case{"no topology", "0-3", cpuinfoWithIds, 4, 2},
                          Case{"no core ids", nullptr, cpuinfoWithoutIds, 2, 2}}) {
        SCOPED_TRACE(c.name);
        TempDir root;
        root.write("proc/meminfo", kMeminfo);
        root.write("proc/cpuinfo", c.cpuinfo);
        if (c.online) root.write("sys/devices/system/cpu/online", c.online);
        EXPECT_EQ(System::logicalCores(root.path()), c.logical);
        EXPECT_EQ(System::physicalCores(root.path()), c.physical);
    }
}

TEST(SystemCores, NothingReadableGivesZerosAfterOneLine) {
    TempDir root;
    // Both results start at -1, so the zeros must come from the calls.
    std::int64_t cores = -1;
    double memory = -1;
    auto lines = stdoutLines([&] {
        cores = System::physicalCores(root.path());
        memory = System::physicalMemory(System::Unit::Gigabyte, root.path());
    });
    ASSERT_EQ(lines.size(), 2u);  // one per call
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "hostBasicInfo() - kern_result_t = 2"));
    EXPECT_EQ(cores, 0);
    EXPECT_EQ(memory, 0.0);
}

TEST(SystemCores, InstalledMemoryInTheGivenUnit) {
    TempDir root;
    root.write("proc/meminfo", kMeminfo);
    root.write("sys/devices/system/cpu/online", "0\n");
    writeTopology(root, 0, 0, 0);
    // This tree has no memory blocks, so MemTotal is used: 16777216 kB is exactly 16 GiB, and
    // rounding to a tenth changes nothing.
    EXPECT_EQ(System::physicalMemory(System::Unit::Gigabyte, root.path()), 16.0);
    EXPECT_EQ(System::physicalMemory(System::Unit::Byte, root.path()), 17179869184.0);
    EXPECT_EQ(System::physicalMemory(System::Unit::Megabyte, root.path()), 16384.0);
}

// 24 GiB fitted, of which the kernel keeps some for itself: MemTotal is 23.537 GiB.
TEST(SystemCores, InstalledMemoryIsTheOnlineMemoryBlocks) {
    TempDir root;
    root.write("proc/meminfo", "MemTotal:       24680000 kB\n");
    root.write("sys/devices/system/cpu/online", "0\n");
    writeTopology(root, 0, 0, 0);
    root.write("sys/devices/system/memory/block_size_bytes", "8000000\n");  // 128 MiB, in hex
    // Blocks 0 to 191 are online and the last three are not: 192 * 128 MiB = 24 GiB. Counting the
    // offline ones too would give 24.375.
    for (int block = 0; block < 195; ++block)
        root.write("sys/devices/system/memory/memory" + std::to_string(block) + "/online", block < 192 ? "1\n" : "0\n");
    // The name starts with "memory" and the file reads 1, but no block number follows. Taken for a
    // block, it would add another 128 MiB.
    root.write("sys/devices/system/memory/memory_hotplug/online", "1\n");  // no block
    root.write("sys/devices/system/memory/auto_online_blocks", "online\n");
    EXPECT_EQ(System::physicalMemory(System::Unit::Gigabyte, root.path()), 24.0);
    EXPECT_EQ(System::physicalMemory(System::Unit::Byte, root.path()), 25769803776.0);
}

// 24680000 kB is 23.537 GiB, which rounds to 23.5. Falling back is a normal path and prints
// nothing.
TEST(SystemCores, WithoutMemoryBlocksMemTotalRoundedToATenth) {
    struct Case {
        const char* name;
        const char* blockSize;  // nullptr: no memory folder
        double gigabytes;
    };
    for (const Case& c : {Case{"no memory folder", nullptr, 23.5}, Case{"block size unreadable", "zz\n", 23.5},
                          Case{"no block online", "8000000\n", 23.5}}) {
        SCOPED_TRACE(c.name);
        TempDir root;
        root.write("proc/meminfo", "MemTotal:       24680000 kB\n");
        root.write("sys/devices/system/cpu/online", "0\n");
        writeTopology(root, 0, 0, 0);
        // "zz" is no hex number, so the size is unknown. In the third case the size is fine, but
        // the only block is offline; the sum of 0 is not reported as the installed memory and
        // MemTotal is used instead.
        if (c.blockSize) {
            root.write("sys/devices/system/memory/block_size_bytes", c.blockSize);
            root.write("sys/devices/system/memory/memory0/online", "0\n");
        }
        std::vector<std::string> lines;
        double memory = 0;
        lines = stdoutLines([&] { memory = System::physicalMemory(System::Unit::Gigabyte, root.path()); });
        EXPECT_DOUBLE_EQ(memory, c.gigabytes);
        EXPECT_TRUE(lines.empty());
    }
}

// Each range is capped, and so is their total: forty ranges of a million CPUs are refused
// at once instead of filling half a gigabyte.
TEST(SystemCores, HostileOnlineListIsRefusedWhole) {
    TempDir root;
    std::string ranges;
    // Together the ranges name 40 * 1048576 = 41943040 CPUs, though each one alone is within the
    // limit.
    for (int i = 0; i < 40; ++i) ranges += (i ? "," : "") + std::string("0-1048575");
    root.write("sys/devices/system/cpu/online", ranges + "\n");
    // -1 is the value for an unknown count: a refused list is not cut down to its first part.
    EXPECT_EQ(System::CPUPowerLimit(root.path()).processorCount, -1);
    root.write("sys/devices/system/cpu/online", "0-1048575\n");  // one full range is still a list
    EXPECT_EQ(System::CPUPowerLimit(root.path()).processorCount, 1048576);
}

// --- Power limits

TEST(SystemPowerLimit, OnlineCpusAndTheFrequencyCap) {
    TempDir root;
    root.write("sys/devices/system/cpu/online", "0-7\n");
    root.write("sys/devices/system/cpu/cpu0/cpufreq/scaling_max_freq", "2000000\n");
    root.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4000000\n");
    System::PowerLimit limit = System::CPUPowerLimit(root.path());
    // The speed is the current cap as a percentage of the hardware maximum: 2000000 / 4000000 = 50
    // %.
    EXPECT_EQ(limit.processorSpeed, 50.0);
    EXPECT_EQ(limit.processorCount, 8);
    EXPECT_EQ(limit.schedulerTime, -1.0);
}

TEST(SystemPowerLimit, MissingValuesStayMinusOne) {
    TempDir root;
    // There is no online list here, so the count stays unknown while the speed can still be worked
    // out. A partial answer like this prints nothing.
    root.mkdir("sys/devices/system/cpu/cpu0");
    root.write("sys/devices/system/cpu/cpu0/cpufreq/scaling_max_freq", "3000000\n");
    root.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3000000\n");
    System::PowerLimit limit;
    auto lines = stdoutLines([&] { limit = System::CPUPowerLimit(root.path()); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(limit.processorSpeed, 100.0);
    EXPECT_EQ(limit.processorCount, -1);
    EXPECT_EQ(limit.schedulerTime, -1.0);

    // Now the other way round: the count is known, but without cpuinfo_max_freq there is nothing
    // to divide by, so the speed goes back to -1. The cap alone is not enough.
    root.write("sys/devices/system/cpu/online", "0-1\n");
    ::unlink((root / "sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq").c_str());
    limit = System::CPUPowerLimit(root.path());
    EXPECT_EQ(limit.processorSpeed, -1.0);
    EXPECT_EQ(limit.processorCount, 2);
}

TEST(SystemPowerLimit, NoPowerStatusPrintsOneLine) {
    // With an empty tree neither the count nor the speed can be found. Only this case prints a
    // line, and the three values keep their -1.
    TempDir root;
    System::PowerLimit limit;
    auto lines = stdoutLines([&] { limit = System::CPUPowerLimit(root.path()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "CPUPowerLimit() - kern_result_t = 2"));
    EXPECT_EQ(limit.processorSpeed, -1.0);
    EXPECT_EQ(limit.processorCount, -1);
    EXPECT_EQ(limit.schedulerTime, -1.0);
}

// --- Identity, load, uptime, thermal level

TEST(SystemIdentity, ModelFromTheFirmwareTable) {
    TempDir root;
    // Without a firmware table the model is an empty string.
    EXPECT_EQ(System::model(root.path()), "");
    // The byte ff is not valid UTF-8 and comes back as U+FFFD, the bytes EF BF BD. The newline at
    // the end is dropped.
    root.write("sys/class/dmi/id/product_name", "Laptop 14 \xff Pro\n");
    EXPECT_EQ(System::model(root.path()), "Laptop 14 \xEF\xBF\xBD Pro");
}

TEST(SystemLoad, FiguresReadAsFixedPoint) {
    TempDir root;
    // The fields after the three averages are not part of the result. Both types must give the
    // same figures, and 2.01 is compared exactly, so a coarser fixed-point step would fail.
    root.write("proc/loadavg", "2.01 0.25 1500.00 3/912 44321\n");
    for (System::LOAD_AVG type : {System::LOAD_AVG::SHORT, System::LOAD_AVG::LONG}) {
        auto averages = System::loadAverage(type, root.path());
        EXPECT_EQ(averages[0], 2.01);
        EXPECT_EQ(averages[1], 0.25);
        EXPECT_EQ(averages[2], 1500.0);
    }
    root.write("proc/loadavg", "1.50 0.25 0.00 1/1 1\n");
    EXPECT_EQ(System::loadAverage(System::LOAD_AVG::SHORT, root.path()), (std::array<double, 3>{1.5, 0.25, 0.0}));
    // The kernel may update the real figures between two reads, but not twice in a row.
    const auto before = System::loadAverage(System::LOAD_AVG::LONG);
    // The default type is expected to be LONG. The readings before and after enclose this one, so
    // it must equal one of them even if the figures change in between.
    const auto byDefault = System::loadAverage();
    const auto after = System::loadAverage(System::LOAD_AVG::LONG);
    EXPECT_TRUE(byDefault == before || byDefault == after);
    // Zeros although this tree has a readable loadavg: the Mach factor is not worked out from it.
    EXPECT_EQ(System::machFactor(root.path()), (std::array<double, 3>{0, 0, 0}));
}

TEST(SystemLoad, UnreadableFigures) {
    TempDir root;
    // Both arrays start with ones, so that the zeros below show that each call returned its own
    // result.
    std::array<double, 3> shortFigures{1, 1, 1}, longFigures{1, 1, 1};
    auto lines = stdoutLines([&] {
        shortFigures = System::loadAverage(System::LOAD_AVG::SHORT, root.path());
        longFigures = System::loadAverage(System::LOAD_AVG::LONG, root.path());
    });
    ASSERT_EQ(lines.size(), 1u);  // only the host reader reports
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "hostLoadInfo() - kern_result_t = 2"));
    EXPECT_EQ(shortFigures, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(longFigures, (std::array<double, 3>{0, 0, 0}));

    // Like getloadavg(): the figures there are, the rest stay 0.
    root.write("proc/loadavg", "0.75 x\n");
    EXPECT_EQ(System::loadAverage(System::LOAD_AVG::LONG, root.path()), (std::array<double, 3>{0.75, 0, 0}));
}

TEST(SystemProcessCounts, ProcessesAndTheirThreads) {
    TempDir root;
    root.write("proc/1/status", "Name:\tinit\nThreads:\t3\n");
    root.write("proc/22/status", "Name:\tworker\nThreads:\t5\nVoluntary: 1\n");
    root.write("proc/self/status", "Threads:\t100\n");  // not a process id
    // A directory without a number for a name is passed over, just like self: 2 processes with 3 +
    // 5 = 8 threads remain.
    root.mkdir("proc/sys");
    System::ProcessCounts counts = System::processCounts(root.path());
    EXPECT_EQ(counts.processCount, 2);
    EXPECT_EQ(counts.threadCount, 8);

    // counts still holds 2 and 8 here, so the zeros below prove that the failed call replaced
    // them.
    TempDir empty;
    auto lines = stdoutLines([&] { counts = System::processCounts(empty.path()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "processorLoadInfo() - kern_result_t = 2"));
    EXPECT_EQ(counts.processCount, 0);
    EXPECT_EQ(counts.threadCount, 0);
}

TEST(SystemUptime, PartsOfTheTimeSinceBoot) {
    TempDir root;
    const std::time_t boot = 1700000000;
    // btime is neither the first nor the last line, so it has to be found by name.
    root.write("proc/stat", "cpu 1 2 3 4\nintr 5\nbtime " + std::to_string(boot) + "\nprocesses 9\n");
    struct Case {
        std::int64_t seconds, days, hrs, mins, secs;
    };
    // 90061 is 86400 + 3600 + 60 + 1, one of each part. A clock set before the boot time gives
    // negative parts: division truncates toward zero, so -30 seconds leaves the larger parts at 0
    // and does not borrow a day.
    for (const Case& c : {Case{90061, 1, 1, 1, 1}, Case{86400, 1, 0, 0, 0}, Case{59, 0, 0, 0, 59}, Case{0, 0, 0, 0, 0},
                          Case{-90061, -1, -1, -1, -1}, Case{-30, 0, 0, 0, -30}}) {
        SCOPED_TRACE(c.seconds);
        System::Uptime up = System::uptime(root.path(), boot + c.seconds);
        EXPECT_EQ(up.days, c.days);
        EXPECT_EQ(up.hrs, c.hrs);
        EXPECT_EQ(up.mins, c.mins);
        EXPECT_EQ(up.secs, c.secs);
    }
}

TEST(SystemUptime, NoBootTimePrintsTheErrno) {
    TempDir root;
    // The nines make sure that the zeros come from the failed call.
    System::Uptime up{9, 9, 9, 9};
    auto lines = stdoutLines([&] { up = System::uptime(root.path(), 1000); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "uptime() - errno = 2"));
    EXPECT_EQ(up.days + up.hrs + up.mins + up.secs, 0);
}

// An empty temp leaves the temperature file out, which makes an unreadable zone. The trips are
// numbered from 0 in the order given, each with a type and a temperature in thousandths of a
// degree.
void writeZone(const TempDir& root, int zone, const std::string& temp,
               const std::vector<std::pair<std::string, std::string>>& trips) {
    const std::string base = "sys/class/thermal/thermal_zone" + std::to_string(zone) + "/";
    root.mkdir(base);
    if (!temp.empty()) root.write(base + "temp", temp + "\n");
    for (std::size_t k = 0; k < trips.size(); ++k) {
        root.write(base + "trip_point_" + std::to_string(k) + "_type", trips[k].first + "\n");
        root.write(base + "trip_point_" + std::to_string(k) + "_temp", trips[k].second + "\n");
    }
}

TEST(SystemThermalLevel, TripPointsReached) {
    const std::vector<std::pair<std::string, std::string>> trips = {
        {"passive", "70000"}, {"hot", "90000"}, {"critical", "100000"}};
    struct Case {
        const char* temp;
        System::ThermalLevel level;
    };
    // Passing the passive trip at 70000 is still Normal. A temperature equal to the hot trip
    // already counts as reached and gives Danger. 105000 is beyond both hot and critical, and the
    // more severe one decides.
    for (const Case& c : {Case{"45000", System::ThermalLevel::Normal}, Case{"75000", System::ThermalLevel::Normal},
                          Case{"90000", System::ThermalLevel::Danger}, Case{"105000", System::ThermalLevel::Crisis}}) {
        SCOPED_TRACE(c.temp);
        TempDir root;
        // At 30000 this zone is above its critical trip of 0, which would mean Crisis in each case
        // if such a trip counted.
        writeZone(root, 0, "30000", {{"critical", "0"}});  // an unused trip
        writeZone(root, 1, c.temp, trips);
        root.mkdir("sys/class/thermal/cooling_device0");
        EXPECT_EQ(System::thermalLevel(root.path()), c.level);
    }
}

TEST(SystemThermalLevel, NoZoneIsNotPublishedAndSilent) {
    TempDir root;
    System::ThermalLevel level{};
    auto lines = stdoutLines([&] { level = System::thermalLevel(root.path()); });
    EXPECT_EQ(level, System::ThermalLevel::NotPublished);
    // A cooling device next to no zones changes nothing: NotPublished means that there is no zone
    // to read, which differs from Normal.
    root.mkdir("sys/class/thermal/cooling_device0");
    lines = stdoutLines([&] { level = System::thermalLevel(root.path()); });
    EXPECT_EQ(level, System::ThermalLevel::NotPublished);
    EXPECT_TRUE(lines.empty());
}

TEST(SystemThermalLevel, UnreadableZoneReportsAndGoesOn) {
    TempDir root;
    // The zone exists and has a trip, but no temperature. It is reported and skipped, and because
    // a zone was found the level is Normal and not NotPublished.
    writeZone(root, 0, "", {{"hot", "50000"}});
    System::ThermalLevel level{};
    auto lines = stdoutLines([&] { level = System::thermalLevel(root.path()); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "SystemInfo.cpp", "thermalLevel() - kern_result_t = 2"));
    EXPECT_EQ(level, System::ThermalLevel::Normal);
}

TEST(SystemThermalLevel, RawTexts) {
    EXPECT_EQ(System::rawValue(System::ThermalLevel::NotPublished), "Not Published");
    EXPECT_EQ(System::thermalLevelFromRawValue("Not Published"), System::ThermalLevel::NotPublished);
    EXPECT_EQ(System::thermalLevelFromRawValue("Crisis"), System::ThermalLevel::Crisis);
    // The text has a space that the enumerator lacks, and the match is case-sensitive, so neither
    // the enumerator's spelling nor a lower-case form is accepted.
    EXPECT_FALSE(System::thermalLevelFromRawValue("NotPublished"));
    EXPECT_FALSE(System::thermalLevelFromRawValue("normal"));
}

// --- This machine

TEST(SystemThisMachine, PlausibleReadings) {
    System system;
    System::CPULoad load = system.usageCPU();
    // One reading is enough, because a new System counts from boot. A total of 0 would make the
    // shares NaN and the checks below pointless, so the test stops here in that case.
    ASSERT_GT(load.total, 0.0);
    EXPECT_NEAR(load.system + load.user + load.idle + load.nice, 100.0, 1e-9);
    for (double share : {load.system, load.user, load.idle, load.nice}) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 100.0);
    }

    const std::int64_t logical = System::logicalCores();
    const std::int64_t physical = System::physicalCores();
    EXPECT_GE(physical, 1);
    // Each physical core carries at least one logical one.
    EXPECT_GE(logical, physical);

    const double installed = System::physicalMemory();
    System::MemoryUsage memory = System::memoryUsage();
    EXPECT_GT(installed, 0.0);
    EXPECT_GT(memory.free, 0.0);
    // The five figures stand for separate parts of memory, so their sum has to stay below what is
    // installed. Counting a page in two of them could break this.
    EXPECT_LT(memory.free + memory.active + memory.inactive + memory.wired + memory.compressed, installed);

    EXPECT_EQ(System::uname().sysname, "Linux");
    EXPECT_EQ(System::platform(), System::uname().machine);
    for (double figure : System::loadAverage()) EXPECT_GE(figure, 0.0);
    EXPECT_GE(System::processCounts().processCount, 1);
    // A process has at least one thread.
    EXPECT_GE(System::processCounts().threadCount, System::processCounts().processCount);
    System::Uptime up = System::uptime();
    EXPECT_GE(up.days, 0);
    EXPECT_GE(up.secs, 0);
    System::PowerLimit limit = System::CPUPowerLimit();
    EXPECT_GE(limit.processorCount, 1);
    // Called without a check on the result, since the level depends on the sensors and temperature
    // of the machine.
    System::thermalLevel();
    EXPECT_EQ(System::PAGE_SIZE(), static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

}  // namespace
