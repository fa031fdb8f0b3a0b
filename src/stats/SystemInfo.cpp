/*
 * Answers questions about the machine, such as processor load, memory, cores, uptime and thermal
 * state, from the text files of /proc and /sys. A lower layer reads files into raw host records,
 * and the public readers turn those into percentages, gigabytes or counts. Files are read afresh
 * on each call; what persists is the previous tick record that usageCPU() compares with, and the
 * page size. A failed host record is printed with its errno and handed back with defaults in the
 * fields it could not fill, so those functions clear errno before reading.
 */
#include "SystemInfo.h"

#include "KernelFiles.h"
#include "platform/Console.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <dirent.h>
#include <memory>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace stats {

namespace {

constexpr const char* kSource = __FILE__;

void printFailure(std::string_view reader, std::int64_t code) {
    platform::Console::error(kSource, std::string(reader) + " - kern_result_t = " + std::to_string(code));
}

// The errno of a failed read, never 0 (a malformed file counts as an invalid argument).
int failureCode() { return errno != 0 ? errno : EINVAL; }

// Splits at runs of blanks and tabs, so no piece is empty. The pieces are views into the caller's
// text, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// Calls visit with each line, without its line feed, until visit returns false. Blank lines inside
// the text are passed on, but a line feed at the very end starts no further line.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!visit(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// Stricter than KernelFiles::parseInteger(): no sign and no surrounding blanks, so callers pass
// text that is already split or trimmed. Overflow gives nullopt.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A load figure such as "2.01", scaled by 1000 without going through floating point.
std::optional<std::int32_t> parseScaled(std::string_view text) {
    std::size_t dot = text.find('.');
    std::optional<std::uint64_t> whole = parseUnsigned(text.substr(0, dot));
    // Keeps the result inside 32 bits: the largest one is 2000000 * 1000 + 999 = 2000000999, below
    // 2147483647.
    if (!whole || *whole > 2000000) return std::nullopt;
    std::uint64_t fraction = 0;
    if (dot != std::string_view::npos) {
        std::string_view digits = text.substr(dot + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        // Takes three places, filling missing ones with 0 and dropping further ones: for "2.01"
        // the digits 0, 1, 0 give 10, and the result is 2010.
        for (std::size_t k = 0; k < 3; ++k) fraction = fraction * 10 + (k < digits.size() ? digits[k] - '0' : 0);
    }
    return static_cast<std::int32_t>(*whole * 1000 + fraction);
}

// The kernel numbers CPUs below this, so no list holds more.
constexpr std::uint64_t kMaxCpus = 1u << 20;

// CPU numbers of a kernel list such as "0-3,6,8-11". Ranges may repeat or overlap in a
// hostile file, so the total is capped as well as each range.
std::optional<std::vector<int>> parseCpuList(std::string_view text) {
    std::vector<int> cpus;
    text = KernelFiles::trim(text);
    // An empty list is valid and means no CPUs, unlike nullopt, which means malformed text.
    if (text.empty()) return cpus;
    while (true) {
        std::size_t comma = text.find(',');
        std::string_view part = text.substr(0, comma);
        std::size_t dash = part.find('-');
        std::optional<std::uint64_t> first = parseUnsigned(part.substr(0, dash));
        std::optional<std::uint64_t> last = dash == std::string_view::npos ? first : parseUnsigned(part.substr(dash + 1));
        if (!first || !last || *last < *first || *last >= kMaxCpus) return std::nullopt;
        // The subtraction cannot wrap, as this same check keeps the size at or below the cap;
        // checking before the loop also bounds the memory used. "0-3,6,8-11" adds 4, 1 and 4
        // numbers, 9 in all.
        if (*last - *first + 1 > kMaxCpus - cpus.size()) return std::nullopt;
        for (std::uint64_t cpu = *first; cpu <= *last; ++cpu) cpus.push_back(static_cast<int>(cpu));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return cpus;
}

std::string cpuFolder(const std::string& root) { return KernelFiles::path(root, "/sys/devices/system/cpu"); }

std::optional<std::vector<int>> onlineCpus(const std::string& root) {
    std::optional<std::string> text = KernelFiles::read(cpuFolder(root) + "/online");
    if (!text) return std::nullopt;
    std::optional<std::vector<int>> cpus = parseCpuList(*text);
    if (!cpus) errno = EINVAL;
    return cpus;
}

// Distinct (package, core) pairs of the online CPUs; nullopt when a CPU has no topology.
std::optional<std::int32_t> coresFromTopology(const std::string& root, const std::vector<int>& cpus) {
    // Hardware threads of one core share a pair and collapse into one entry: CPUs with (0,0),
    // (0,0), (0,1), (0,1) make 2 cores. The package is part of the key because core ids can repeat
    // across packages.
    std::set<std::pair<std::int64_t, std::int64_t>> cores;
    for (int cpu : cpus) {
        std::string topology = cpuFolder(root) + "/cpu" + std::to_string(cpu) + "/topology/";
        std::optional<std::int64_t> package = KernelFiles::readInteger(topology + "physical_package_id");
        std::optional<std::int64_t> core = KernelFiles::readInteger(topology + "core_id");
        if (!package || !core) return std::nullopt;
        cores.emplace(*package, *core);
    }
    return static_cast<std::int32_t>(cores.size());
}

struct CpuinfoCounts {
    std::int32_t logical = 0;
    std::int32_t physical = 0;
};

// Processors and distinct (physical id, core id) pairs of /proc/cpuinfo; without those ids
// (some architectures) every processor counts as a core.
std::optional<CpuinfoCounts> countsFromCpuinfo(const std::string& root) {
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/cpuinfo"));
    if (!text) return std::nullopt;
    CpuinfoCounts counts;
    std::set<std::pair<std::string, std::string>> cores;
    std::string package, core;
    bool allHaveIds = true;
    // Closes one processor's block. Both ids are emptied so that a following block without them
    // cannot inherit these.
    auto finishProcessor = [&] {
        if (package.empty() || core.empty()) allHaveIds = false;
        else cores.emplace(package, core);
        package.clear();
        core.clear();
    };
    bool inProcessor = false;
    forEachLine(*text, [&](std::string_view line) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        std::string_view key = KernelFiles::trim(line.substr(0, colon));
        std::string_view value = KernelFiles::trim(line.substr(colon + 1));
        if (key == "processor") {
            // A "processor" line opens a block and so ends the one before it; the last block has
            // no successor and is closed after the loop.
            if (inProcessor) finishProcessor();
            inProcessor = true;
            ++counts.logical;
        } else if (key == "physical id") {
            package = value;
        } else if (key == "core id") {
            core = value;
        }
        return true;
    });
    if (inProcessor) finishProcessor();
    // One processor without ids makes the set incomplete, so the whole set is given up in favour
    // of the logical count.
    counts.physical = allHaveIds ? static_cast<std::int32_t>(cores.size()) : counts.logical;
    return counts;
}

// The kB figures of /proc/meminfo by exact field name; nullopt with errno when unreadable.
template <typename Visit>
bool forEachMeminfoField(const std::string& root, Visit visit) {
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/meminfo"));
    if (!text) return false;
    forEachLine(*text, [&](std::string_view line) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        std::vector<std::string_view> rest = fields(line.substr(colon + 1));
        if (rest.empty()) return true;
        // The name goes on whole, so "Active" and "Active(anon)" stay distinct for visitors that
        // compare it. A line whose first value is not a number is passed over.
        if (std::optional<std::uint64_t> kb = parseUnsigned(rest[0])) visit(line.substr(0, colon), *kb);
        return true;
    });
    // True means only that the file was read; a visitor that needs a certain field must note
    // itself whether it came.
    return true;
}

// The installed memory: the online memory blocks of /sys times their size. MemTotal leaves
// out what the kernel reserved for itself, so it is never the amount that is fitted.
std::optional<std::uint64_t> memoryFromBlocks(const std::string& root) {
    const std::string folder = KernelFiles::path(root, "/sys/devices/system/memory");
    std::optional<std::string> sizeText = KernelFiles::readTrimmed(folder + "/block_size_bytes");
    // Sixteen hexadecimal digits are the most that 64 bits can hold.
    if (!sizeText || sizeText->empty() || sizeText->size() > 16) return std::nullopt;
    std::uint64_t blockSize = 0;
    // The kernel writes the size in hexadecimal without a prefix: "8000000" is 134217728 bytes,
    // and 128 such online blocks make 16 GiB.
    auto [end, error] = std::from_chars(sizeText->data(), sizeText->data() + sizeText->size(), blockSize, 16);
    if (error != std::errc() || end != sizeText->data() + sizeText->size() || blockSize == 0) return std::nullopt;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    std::uint64_t online = 0;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name.substr(0, 6) != "memory" || name.size() == 6 ||
            name.find_first_not_of("0123456789", 6) != std::string_view::npos)
            continue;
        // An unreadable or malformed state gives nullopt, which does not equal 1, so that block is
        // left out.
        if (KernelFiles::readInteger(folder + "/" + std::string(name) + "/online") == 1) ++online;
    }
    // With no online block, or with a product that would overflow, the caller falls back to
    // MemTotal.
    if (online == 0 || online > UINT64_MAX / blockSize) return std::nullopt;
    return online * blockSize;
}

// MemTotal (kB) in bytes, rounded to a tenth of a gigabyte for the caption.
std::uint64_t roundedTotal(std::uint64_t kb) {
    // For 16300000 kB this is 15.545 gigabytes, so 155 tenths, and the result is 15.5 times 2^30,
    // or 16642998272 bytes.
    const double tenths = std::round(static_cast<double>(kb) / (1024.0 * 1024.0) * 10);
    const double bytes = tenths * 1073741824.0 / 10;
    // The limit is the largest double below 2^64. Converting a double beyond the range of the
    // integer type is undefined, so such values are capped first.
    return bytes >= 18446744073709549568.0 ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

// A counter that went backwards counts as no progress instead of wrapping to a huge unsigned
// number.
std::uint64_t difference(std::uint64_t current, std::uint64_t previous) {
    return current > previous ? current - previous : 0;
}

}  // namespace

// --- Units and levels

double System::rawValue(Unit unit) {
    switch (unit) {
    case Unit::Byte: return 1.0;
    case Unit::Kilobyte: return 1024.0;
    case Unit::Megabyte: return 1048576.0;
    case Unit::Gigabyte: return 1073741824.0;
    }
    return 1.0;
}

// Exact comparison works because each factor is a power of two, which a double holds without
// rounding; 1000 matches none and gives nullopt.
std::optional<System::Unit> System::unitFromRawValue(double raw) {
    for (Unit unit : {Unit::Byte, Unit::Kilobyte, Unit::Megabyte, Unit::Gigabyte}) {
        if (rawValue(unit) == raw) return unit;
    }
    return std::nullopt;
}

std::string System::rawValue(ThermalLevel level) {
    switch (level) {
    case ThermalLevel::Normal: return "Normal";
    case ThermalLevel::Danger: return "Danger";
    case ThermalLevel::Crisis: return "Crisis";
    case ThermalLevel::NotPublished: return "Not Published";
    case ThermalLevel::Unknown: return "Unknown";
    }
    return "Unknown";
}

std::optional<System::ThermalLevel> System::thermalLevelFromRawValue(const std::string& raw) {
    for (ThermalLevel level : {ThermalLevel::Normal, ThermalLevel::Danger, ThermalLevel::Crisis,
                               ThermalLevel::NotPublished, ThermalLevel::Unknown}) {
        if (rawValue(level) == raw) return level;
    }
    return std::nullopt;
}

std::size_t System::PAGE_SIZE() {
    static const std::size_t size = [] {
        long page = ::sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

// --- Host records

// The first line of /proc/stat: user nice system idle iowait irq softirq steal guest
// guest_nice. Guest time is already inside user and nice.
System::host_cpu_load_info System::hostCPULoadInfo(const std::string& root) {
    host_cpu_load_info info;
    // Cleared so that a value left by an earlier call cannot show up in the failure report.
    errno = 0;
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/stat"));
    std::vector<std::uint64_t> ticks;
    bool parsed = false;
    if (text) {
        std::vector<std::string_view> parts = fields(std::string_view(*text).substr(0, text->find('\n')));
        // "cpu" must be the whole first field, so a per-CPU line such as "cpu0" does not pass for
        // the total, and at least four counters must follow.
        parsed = !parts.empty() && parts[0] == "cpu" && parts.size() >= 5;
        // Stops after steal, because adding the two guest columns would count that time twice.
        for (std::size_t k = 1; parsed && k < parts.size() && k <= 8; ++k) {
            std::optional<std::uint64_t> value = parseUnsigned(parts[k]);
            if (!value) parsed = false;
            else ticks.push_back(*value);
        }
        if (!parsed) errno = EINVAL;
    }
    if (!parsed) {
        printFailure("hostCPULoadInfo()", failureCode());
        return info;
    }
    // Counters that a shorter line lacks become 0, which makes the eight indexes below valid.
    ticks.resize(8, 0);
    const std::uint64_t user = ticks[0], nice = ticks[1], system = ticks[2], idle = ticks[3], iowait = ticks[4],
                        irq = ticks[5], softirq = ticks[6], steal = ticks[7];
    info.cpu_ticks[CPU_STATE_USER] = user;
    // Eight counters are folded into four states: interrupt and steal time goes to system, waiting
    // for I/O to idle, so the sum of the states still covers all eight.
    info.cpu_ticks[CPU_STATE_SYSTEM] = system + irq + softirq + steal;
    info.cpu_ticks[CPU_STATE_IDLE] = idle + iowait;
    info.cpu_ticks[CPU_STATE_NICE] = nice;
    return info;
}

System::host_basic_info System::hostBasicInfo(const std::string& root) {
    host_basic_info info;
    int failure = 0;

    errno = 0;
    std::optional<std::vector<int>> online = onlineCpus(root);
    std::optional<std::int32_t> physical;
    if (online && !online->empty()) {
        info.logical_cpu = static_cast<std::int32_t>(online->size());
        physical = coresFromTopology(root, *online);
    }
    // /proc/cpuinfo fills in whichever count is still missing. An online list that worked is kept,
    // so the logical count is replaced only when that list gave nothing.
    if (!online || online->empty() || !physical) {
        errno = 0;
        if (std::optional<CpuinfoCounts> counts = countsFromCpuinfo(root)) {
            if (!online || online->empty()) info.logical_cpu = counts->logical;
            physical = counts->physical;
        } else if (!online || online->empty()) {
            // With a logical count at hand, a missing core count alone is not reported; the field
            // keeps its default.
            failure = failureCode();
        }
    }
    if (physical) info.physical_cpu = *physical;

    if (std::optional<std::uint64_t> installed = memoryFromBlocks(root)) {
        info.max_mem = *installed;
    } else {
        errno = 0;
        bool haveTotal = false;
        bool readable = forEachMeminfoField(root, [&](std::string_view name, std::uint64_t kb) {
            if (name == "MemTotal") {
                info.max_mem = roundedTotal(kb);
                haveTotal = true;
            }
        });
        if (!readable || !haveTotal) {
            // The CPU failure came first and takes precedence, so one call prints at most one
            // line. A readable file without MemTotal counts as malformed.
            if (failure == 0) failure = readable ? EINVAL : failureCode();
        }
    }

    if (failure != 0) printFailure("hostBasicInfo()", failure);
    return info;
}

// Page states of /proc/meminfo: wired is what the kernel cannot reclaim or page out, and
// compressed the pool of compressed pages.
System::vm_statistics64 System::VMStatistics64(const std::string& root) {
    vm_statistics64 info;
    std::uint64_t freeKb = 0, activeKb = 0, inactiveKb = 0, wiredKb = 0, compressedKb = 0;
    errno = 0;
    bool readable = forEachMeminfoField(root, [&](std::string_view name, std::uint64_t kb) {
        // The first three are single fields, while the wired figure is a sum of five that the
        // kernel lists separately. Fields that do not appear add nothing to their figure.
        if (name == "MemFree") freeKb = kb;
        else if (name == "Active") activeKb = kb;
        else if (name == "Inactive") inactiveKb = kb;
        else if (name == "Unevictable" || name == "SUnreclaim" || name == "KernelStack" || name == "PageTables" ||
                 name == "Percpu")
            wiredKb += kb;
        else if (name == "Zswap") compressedKb = kb;
    });
    if (!readable) {
        printFailure("VMStatistics64()", failureCode());
        return info;
    }
    const std::uint64_t page = PAGE_SIZE();
    // From kB to pages, rounded down: 8192 kB with 4096-byte pages is 2048 pages.
    info.free_count = freeKb * 1024 / page;
    info.active_count = activeKb * 1024 / page;
    info.inactive_count = inactiveKb * 1024 / page;
    info.wire_count = wiredKb * 1024 / page;
    info.compressor_page_count = compressedKb * 1024 / page;
    return info;
}

// /proc/loadavg. Linux has no load factor, so mach_factor stays 0.
System::host_load_info System::hostLoadInfo(const std::string& root) {
    host_load_info info;
    errno = 0;
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/loadavg"));
    if (text) {
        std::vector<std::string_view> parts = fields(std::string_view(*text).substr(0, text->find('\n')));
        // Figures are gathered here and copied only when all three parse, so a half-read line does
        // not reach the record.
        std::array<std::int32_t, 3> figures{};
        bool parsed = parts.size() >= 3;
        for (std::size_t k = 0; parsed && k < 3; ++k) {
            std::optional<std::int32_t> figure = parseScaled(parts[k]);
            if (figure) figures[k] = *figure;
            else parsed = false;
        }
        if (parsed) {
            info.avenrun = figures;
            return info;
        }
        errno = EINVAL;
    }
    printFailure("hostLoadInfo()", failureCode());
    return info;
}

// Numeric entries of /proc, and the threads that each one's status reports.
System::processor_set_load_info System::processorLoadInfo(const std::string& root) {
    processor_set_load_info info;
    const std::string proc = KernelFiles::path(root, "/proc");
    std::int64_t processes = 0, threads = 0;
    errno = 0;
    bool listed = KernelFiles::forEachNumericEntry(proc, [&](const std::string& pid) {
        std::optional<std::string> status = KernelFiles::read(proc + "/" + pid + "/status");
        if (!status) return;  // gone since the listing
        ++processes;
        forEachLine(*status, [&](std::string_view line) {
            if (line.substr(0, 8) != "Threads:") return true;
            if (std::optional<std::int64_t> count = KernelFiles::parseInteger(line.substr(8))) threads += *count;
            return false;
        });
    });
    // Failed status reads inside the visitor do not count as failure, since the listing clears
    // errno before each entry; only the folder itself can fail here.
    if (!listed) {
        printFailure("processorLoadInfo()", failureCode());
        return info;
    }
    info.task_count = static_cast<std::int32_t>(processes);
    info.thread_count = static_cast<std::int32_t>(threads);
    return info;
}

// --- Readers

System::CPULoad System::usageCPU(const std::string& root) {
    const host_cpu_load_info load = hostCPULoadInfo(root);
    // Ticks that one state gained since the previous call. It reads loadPrevious when called, so
    // the four calls must come before loadPrevious is replaced.
    auto delta = [&](std::size_t state) {
        return static_cast<double>(difference(load.cpu_ticks[state], loadPrevious.cpu_ticks[state]));
    };
    const double user = delta(CPU_STATE_USER);
    const double system = delta(CPU_STATE_SYSTEM);
    const double idle = delta(CPU_STATE_IDLE);
    const double nice = delta(CPU_STATE_NICE);
    const double total = system + user + nice + idle;
    loadPrevious = load;
    // Shares of the interval's ticks: gains of 20 system, 30 user, 50 idle and 0 nice total 100
    // and give 20, 30, 50 and 0 percent; the total goes along as a tick count.
    return {system / total * 100, user / total * 100, idle / total * 100, nice / total * 100, total};
}

// Each such call runs hostBasicInfo() in full, memory included, so a memory failure can be printed
// here too.
std::int64_t System::physicalCores(const std::string& root) { return hostBasicInfo(root).physical_cpu; }

std::int64_t System::logicalCores(const std::string& root) { return hostBasicInfo(root).logical_cpu; }

double System::physicalMemory(Unit unit, const std::string& root) {
    return static_cast<double>(hostBasicInfo(root).max_mem) / rawValue(unit);
}

System::MemoryUsage System::memoryUsage(const std::string& root) {
    const vm_statistics64 vm = VMStatistics64(root);
    const double page = static_cast<double>(PAGE_SIZE());
    const double gigabyte = rawValue(Unit::Gigabyte);
    // Pages to gigabytes: 262144 pages of 4096 bytes make 1.0.
    auto size = [&](std::uint64_t pages) { return static_cast<double>(pages) * page / gigabyte; };
    return {size(vm.free_count), size(vm.active_count), size(vm.inactive_count), size(vm.wire_count),
            size(vm.compressor_page_count)};
}

// The power status is the CPU folder of /sys: the online CPUs stand for the available ones
// and cpu0's frequency cap for the speed limit. Nothing on Linux limits scheduler time.
System::PowerLimit System::CPUPowerLimit(const std::string& root) {
    PowerLimit limit;
    const std::string folder = cpuFolder(root);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        printFailure("CPUPowerLimit()", failureCode());
        return limit;
    }
    if (!S_ISDIR(st.st_mode)) {
        printFailure("CPUPowerLimit()", ENOTDIR);
        return limit;
    }
    std::optional<std::int64_t> scaling = KernelFiles::readInteger(folder + "/cpu0/cpufreq/scaling_max_freq");
    std::optional<std::int64_t> hardware = KernelFiles::readInteger(folder + "/cpu0/cpufreq/cpuinfo_max_freq");
    if (scaling && hardware && *hardware > 0) {
        // A cap of 2400000 against a hardware maximum of 3200000 gives 75 percent; both files use
        // the same unit, so it cancels out.
        limit.processorSpeed = 100.0 * static_cast<double>(*scaling) / static_cast<double>(*hardware);
    }
    if (std::optional<std::vector<int>> online = onlineCpus(root)) {
        limit.processorCount = static_cast<std::int64_t>(online->size());
    }
    return limit;
}

// --- Identity, load and uptime

std::string System::platform() {
    struct utsname names {};
    if (::uname(&names) != 0) return {};
    return KernelFiles::decodeUtf8(names.machine);
}

std::string System::model(const std::string& root) {
    std::optional<std::string> text = KernelFiles::readTrimmed(KernelFiles::path(root, "/sys/class/dmi/id/product_name"));
    if (!text) return {};
    // Cuts at the first NUL byte; without one, find() returns npos and substr() keeps the whole
    // text.
    return KernelFiles::decodeUtf8(text->substr(0, text->find('\0')));
}

System::Uname System::uname() {
    struct utsname names {};
    if (::uname(&names) != 0) return {};
    return {KernelFiles::decodeUtf8(names.sysname), KernelFiles::decodeUtf8(names.nodename),
            KernelFiles::decodeUtf8(names.release), KernelFiles::decodeUtf8(names.version),
            KernelFiles::decodeUtf8(names.machine)};
}

std::array<double, 3> System::loadAverage(LOAD_AVG type, const std::string& root) {
    std::array<double, 3> averages{0, 0, 0};
    // This branch takes all three figures or none and prints a failure, as hostLoadInfo() does;
    // the other branch below is lenient and silent.
    if (type == LOAD_AVG::SHORT) {
        const host_load_info load = hostLoadInfo(root);
        for (std::size_t k = 0; k < 3; ++k) averages[k] = static_cast<double>(load.avenrun[k]) / 1000;
        return averages;
    }
    // Like getloadavg(): as many figures as the file gives, the rest stay 0, no report.
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/loadavg"));
    if (!text) return averages;
    std::vector<std::string_view> parts = fields(std::string_view(*text).substr(0, text->find('\n')));
    for (std::size_t k = 0; k < 3 && k < parts.size(); ++k) {
        std::optional<std::int32_t> figure = parseScaled(parts[k]);
        // A malformed figure ends the loop, so the ones after it stay 0 and the ones before it are
        // kept.
        if (!figure) break;
        averages[k] = static_cast<double>(*figure) / 1000;
    }
    return averages;
}

std::array<double, 3> System::machFactor(const std::string& root) {
    const host_load_info load = hostLoadInfo(root);
    std::array<double, 3> factors{};
    for (std::size_t k = 0; k < 3; ++k) factors[k] = static_cast<double>(load.mach_factor[k]) / 1000;
    return factors;
}

System::ProcessCounts System::processCounts(const std::string& root) {
    const processor_set_load_info load = processorLoadInfo(root);
    return {load.task_count, load.thread_count};
}

System::Uptime System::uptime(const std::string& root, std::optional<std::time_t> now) {
    errno = 0;
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/stat"));
    std::optional<std::int64_t> boot;
    if (text) {
        forEachLine(*text, [&](std::string_view line) {
            // The blank belongs to the match, so six characters are compared and the rest is the
            // boot time in seconds since the epoch.
            if (line.substr(0, 6) != "btime ") return true;
            boot = KernelFiles::parseInteger(line.substr(6));
            return false;
        });
        if (!boot) errno = EINVAL;
    }
    if (!boot) {
        platform::Console::error(kSource, "uptime() - errno = " + std::to_string(failureCode()));
        return {};
    }
    std::int64_t seconds = static_cast<std::int64_t>(now ? *now : std::time(nullptr)) - *boot;
    Uptime parts;
    // 93784 seconds split into 1 day with 7384 left, 2 hours with 184 left, 3 minutes and 4
    // seconds.
    parts.days = seconds / 86400;
    seconds %= 86400;
    parts.hrs = seconds / 3600;
    seconds %= 3600;
    parts.mins = seconds / 60;
    parts.secs = seconds % 60;
    return parts;
}

// Every zone's temperature against its trip points: a "hot" trip reached is Danger, a
// "critical" one Crisis, anything less Normal. No zone at all: nothing is published.
System::ThermalLevel System::thermalLevel(const std::string& root) {
    const std::string folder = KernelFiles::path(root, "/sys/class/thermal");
    std::vector<std::string> zones;
    // A folder that cannot be opened leaves the zone list empty, which ends as NotPublished
    // without a report.
    if (std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir); dir) {
        while (dirent* entry = ::readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name.substr(0, 12) == "thermal_zone") zones.emplace_back(name);
        }
    }
    if (zones.empty()) return ThermalLevel::NotPublished;

    // Shared by all zones and only ever raised, so one hot zone decides the result whatever the
    // others read.
    std::uint32_t level = 0;
    int failure = 0;
    for (const std::string& zone : zones) {
        const std::string base = folder + "/" + zone + "/";
        errno = 0;
        std::optional<std::int64_t> temperature = KernelFiles::readInteger(base + "temp");
        if (!temperature) {
            // Keeps the first cause for a single report after the loop; the remaining zones still
            // count towards the level.
            if (failure == 0) failure = failureCode();
            continue;
        }
        // The first number without a readable type file ends the zone's list.
        for (int trip = 0;; ++trip) {
            const std::string prefix = base + "trip_point_" + std::to_string(trip) + "_";
            std::optional<std::string> type = KernelFiles::readTrimmed(prefix + "type");
            if (!type) break;
            std::optional<std::int64_t> limit = KernelFiles::readInteger(prefix + "temp");
            // Drivers report a trip they do not use as 0 or below.
            if (!limit || *limit <= 0 || *temperature < *limit) continue;
            // Temperatures and limits share one unit, so they compare directly: 96000 against a
            // hot trip at 95000 and a critical one at 105000 gives 5. Other trip types, such as
            // "passive", leave the level alone.
            if (*type == "critical") level = std::max<std::uint32_t>(level, 10);
            else if (*type == "hot") level = std::max<std::uint32_t>(level, 5);
        }
    }
    if (failure != 0) printFailure("thermalLevel()", failure);

    switch (level) {
    case 0: return ThermalLevel::Normal;
    case 5: return ThermalLevel::Danger;
    case 10: return ThermalLevel::Crisis;
    default: return ThermalLevel::Unknown;
    }
}

}  // namespace stats
