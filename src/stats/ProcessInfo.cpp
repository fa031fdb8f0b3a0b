/*
 * Builds the process list from the numeric folders of /proc. The ids are collected first, and then
 * each process is read in turn: its stat file gives command, state, parent and group, its status
 * file the effective user, and the header of its executable the processor type. A process can end
 * between any two of these steps, so a failed read leaves default values in the record instead of
 * dropping it, and a complete listing yields one record per id found. No state is kept between
 * calls.
 */
#include "ProcessInfo.h"

#include "KernelFiles.h"
#include "platform/Console.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace stats {

namespace {

constexpr const char* kSource = __FILE__;

void printError(const std::string& text) { platform::Console::error(kSource, text); }

// ELF machine numbers of the processors that have a code.
constexpr std::uint16_t EM_386 = 3;
constexpr std::uint16_t EM_PPC = 20;
constexpr std::uint16_t EM_PPC64 = 21;
constexpr std::uint16_t EM_ARM = 40;
constexpr std::uint16_t EM_X86_64 = 62;
constexpr std::uint16_t EM_AARCH64 = 183;

// A machine without a code gives CPU_TYPE_ANY, the same as a program that arch() cannot read, so
// the two look alike to callers.
std::int32_t typeOfMachine(std::uint16_t machine) {
    switch (machine) {
    case EM_386: return CPU_TYPE_I386;
    case EM_X86_64: return CPU_TYPE_X86_64;
    case EM_ARM: return CPU_TYPE_ARM;
    case EM_AARCH64: return CPU_TYPE_ARM64;
    case EM_PPC: return CPU_TYPE_POWERPC;
    case EM_PPC64: return CPU_TYPE_POWERPC64;
    default: return CPU_TYPE_ANY;
    }
}

// The fields after the command of /proc/<pid>/stat. The command may hold blanks and
// parentheses, so it ends at the last ")".
bool parseStat(std::string_view text, ProcessInfo& info) {
    // For "42 (a) b) S 1 42 ..." the first "(" and the last ")" enclose "a) b", and the three
    // fields after it are "S", "1" and "42".
    std::size_t open = text.find('(');
    std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    std::string_view rest = text.substr(close + 1);
    std::string_view fields[3];
    for (std::string_view& field : fields) {
        std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return false;
        std::size_t end = rest.find(' ', start);
        if (end == std::string_view::npos) end = rest.size();
        field = rest.substr(start, end - start);
        rest.remove_prefix(end);
    }
    std::optional<std::int64_t> ppid = KernelFiles::parseInteger(fields[1]);
    std::optional<std::int64_t> pgid = KernelFiles::parseInteger(fields[2]);
    if (fields[0].size() != 1 || !ppid || !pgid) return false;
    // The record is written only after all checks have passed, so a false return leaves it as it
    // was.
    info.command = KernelFiles::decodeUtf8(text.substr(open + 1, close - open - 1));
    info.status = static_cast<unsigned char>(fields[0][0]);
    info.ppid = *ppid;
    info.pgid = *pgid;
    return true;
}

// The effective user id of /proc/<pid>/status ("Uid: real effective saved fs").
std::optional<std::int64_t> effectiveUid(std::string_view status) {
    // The leading line feed ties the match to the start of a line; five characters are then
    // skipped to reach the numbers.
    std::size_t at = status.find("\nUid:");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = status.substr(at + 5);
    line = line.substr(0, line.find('\n'));
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    // Passes over the first number, the real id: "1000 0 0 0" gives 0.
    start = line.find_first_of(" \t", start);
    if (start == std::string_view::npos) return std::nullopt;
    start = line.find_first_not_of(" \t", start);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = line.find_first_of(" \t", start);
    return KernelFiles::parseInteger(line.substr(start, end == std::string_view::npos ? line.size() - start : end - start));
}

}  // namespace

std::vector<ProcessInfo> ProcessAPI::list(const std::string& root) {
    std::vector<ProcessInfo> processes;
    const std::string proc = KernelFiles::path(root, "/proc");
    std::vector<std::string> pids;
    errno = 0;
    bool listed = KernelFiles::forEachNumericEntry(proc, [&](const std::string& pid) { pids.push_back(pid); });
    if (!listed) {
        const int code = errno;
        // Ids already collected show that the folder opened and that the listing broke off later.
        if (pids.empty()) printError("list() - Need root - kern_return_t: " + std::to_string(code));
        else printError("list() - failed to  get tasks - kern_return_t: " + std::to_string(code));
        return processes;
    }
    processes.reserve(pids.size());
    for (const std::string& name : pids) {
        ProcessInfo info;
        info.pid = KernelFiles::parseInteger(name).value_or(0);
        // A process that ended since the listing keeps its id and zeros.
        std::optional<std::string> stat = KernelFiles::read(proc + "/" + name + "/stat");
        if (!stat || !parseStat(*stat, info)) {
            info.command.clear();
            info.ppid = info.pgid = 0;
            info.status = 0;
        } else if (std::optional<std::string> status = KernelFiles::read(proc + "/" + name + "/status")) {
            info.uid = effectiveUid(*status).value_or(0);
        }
        // Kernel threads and programs of other users often have no readable exe link; arch() then
        // reports an error and gives CPU_TYPE_ANY, and the record stays in the list.
        info.arch = arch(info.pid, root);
        processes.push_back(std::move(info));
    }
    return processes;
}

// The processor type of the program's ELF header.
std::int32_t ProcessAPI::arch(std::int64_t pid, const std::string& root) {
    const std::string exe = KernelFiles::path(root, "/proc/" + std::to_string(pid) + "/exe");
    // Twenty bytes reach just past e_machine, which fills offsets 18 and 19.
    unsigned char header[20] = {};
    int fd = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        printError("arch(pid:):" + std::to_string(__LINE__) + " - " + std::to_string(errno));
        return CPU_TYPE_ANY;
    }
    ssize_t got = ::read(fd, header, sizeof header);
    // Saved before close() can change errno. A short read or a wrong signature sets no errno, so
    // ENOEXEC stands in.
    const int readError = got < 0 ? errno : ENOEXEC;
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof header) || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' ||
        header[3] != 'F') {
        printError("arch(pid:):" + std::to_string(__LINE__) + " - " + std::to_string(readError));
        return CPU_TYPE_ANY;
    }
    // e_machine at offset 18, in the byte order the header names (1 little, 2 big endian).
    const std::uint16_t machine = header[5] == 2 ? static_cast<std::uint16_t>(header[18] << 8 | header[19])
                                                 : static_cast<std::uint16_t>(header[19] << 8 | header[18]);
    return typeOfMachine(machine);
}

}  // namespace stats
