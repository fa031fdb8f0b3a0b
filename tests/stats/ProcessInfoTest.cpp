/*
 * Checks how ProcessAPI::list() turns a proc tree into ProcessInfo records. Tests build a small
 * tree under a TempDir with writeProcess() and elfHeader(), pass its path to list(), and compare
 * the records that come back. Where messages matter, the call runs inside stdoutLines(), because
 * failures are reported as lines on standard output and not through the return value. The last
 * test reads the real machine and compares the record of the test process with what the system
 * calls say.
 */
#include "StatsTestSupport.h"
#include "stats/ProcessInfo.h"
#include "support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using stats::ProcessAPI;
using stats::ProcessInfo;
using statstest::isFailureLine;
using statstest::stdoutLines;
using testsupport::TempDir;

namespace {

// The first 20 bytes of an ELF file: identification, type and machine.
std::string elfHeader(std::uint16_t machine, bool bigEndian = false, bool wide = true) {
    // Byte 4 gives the word size (1 for 32-bit, 2 for 64-bit), byte 5 the byte order (1 for
    // little-endian, 2 for big-endian).
    std::string header = {'\x7f', 'E', 'L', 'F', static_cast<char>(wide ? 2 : 1), static_cast<char>(bigEndian ? 2 : 1), 1};
    header.resize(16, '\0');
    // The type is 2 in the file's own byte order. One of its two bytes is NUL, so the append below
    // needs the explicit length.
    const char type[2] = {bigEndian ? '\0' : '\2', bigEndian ? '\2' : '\0'};
    header.append(type, 2);
    // The machine number follows the same byte order: 62 little-endian is 3e 00, 21 big-endian is
    // 00 15.
    if (bigEndian) {
        header.push_back(static_cast<char>(machine >> 8));
        header.push_back(static_cast<char>(machine & 0xff));
    } else {
        header.push_back(static_cast<char>(machine & 0xff));
        header.push_back(static_cast<char>(machine >> 8));
    }
    // Pads the 20 bytes to 64, the size of a 64-bit ELF header.
    header.append(44, '\0');
    return header;
}

// An empty text means that the file is left out, which is how the tests imitate a record that
// can't be read.
void writeProcess(const TempDir& root, int pid, const std::string& stat, const std::string& status,
                  const std::string& exe) {
    const std::string base = "proc/" + std::to_string(pid) + "/";
    if (!stat.empty()) root.write(base + "stat", stat);
    if (!status.empty()) root.write(base + "status", status);
    if (!exe.empty()) root.write(base + "exe", exe);
    // Made even when no file was written, so that the pid still shows up in the listing.
    root.mkdir(base);
}

TEST(ProcessConstants, SixtyFourBitTypesDifferOnlyInTheFlag) {
    EXPECT_EQ(stats::CPU_TYPE_ANY, -1);
    EXPECT_EQ(stats::CPU_TYPE_I386, stats::CPU_TYPE_X86);
    EXPECT_EQ(stats::CPU_TYPE_X86_64, 0x1000007);
    EXPECT_EQ(stats::CPU_TYPE_X86_64 ^ stats::CPU_TYPE_X86, 0x1000000);
    EXPECT_EQ(stats::CPU_TYPE_ARM64 ^ stats::CPU_TYPE_ARM, 0x1000000);
    EXPECT_EQ(stats::CPU_TYPE_POWERPC64 ^ stats::CPU_TYPE_POWERPC, 0x1000000);
}

TEST(ProcessList, FieldsOfOneProcess) {
    TempDir root;
    // The name itself holds parentheses and spaces, so it ends at the last ")" of the line.
    // Stopping at the first would give "my" and shift the state, parent and group that follow.
    writeProcess(root, 4321, "4321 (my) (odd) prog) S 1 4300 4300 0 -1 4194560 120 0 0 0\n",
                 "Name:\tmy) (odd) prog\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t1000\t1001\t1000\t1000\nGid:\t5\t5\t5\t5\n",
                 elfHeader(62));
    root.write("proc/self/stat", "1 (self) R 0 0\n");  // not a process id
    std::vector<ProcessInfo> list = ProcessAPI::list(root.path());
    ASSERT_EQ(list.size(), 1u);
    const ProcessInfo& process = list[0];
    EXPECT_EQ(process.pid, 4321);
    EXPECT_EQ(process.command, "my) (odd) prog");
    EXPECT_EQ(process.ppid, 1);
    EXPECT_EQ(process.pgid, 4300);
    // The effective id, second on the Uid line. It differs from the other three so that reading
    // the wrong column fails.
    EXPECT_EQ(process.uid, 1001);
    EXPECT_EQ(process.arch, stats::CPU_TYPE_X86_64);
    EXPECT_EQ(process.status, 'S');
}

TEST(ProcessList, ProcessorTypeFromTheElfHeader) {
    struct Case {
        const char* name;
        std::string header;
        std::int32_t arch;
    };
    const Case cases[] = {
        {"i386", elfHeader(3, false, false), stats::CPU_TYPE_I386},
        {"x86-64", elfHeader(62), stats::CPU_TYPE_X86_64},
        {"arm", elfHeader(40, false, false), stats::CPU_TYPE_ARM},
        {"arm64", elfHeader(183), stats::CPU_TYPE_ARM64},
        {"powerpc", elfHeader(20, true, false), stats::CPU_TYPE_POWERPC},
        {"powerpc64", elfHeader(21, true), stats::CPU_TYPE_POWERPC64},
        {"risc-v has no code", elfHeader(243), stats::CPU_TYPE_ANY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        writeProcess(root, 7, "7 (p) R 1 7\n", "Uid:\t0\t0\t0\t0\n", c.header);
        std::vector<ProcessInfo> list;
        auto lines = stdoutLines([&] { list = ProcessAPI::list(root.path()); });
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].arch, c.arch);
        // A valid header with an unlisted machine gives CPU_TYPE_ANY silently; only an unreadable
        // program prints a line.
        EXPECT_TRUE(lines.empty());
    }
}

TEST(ProcessList, UnreadableProcessorTypeIsAnyAfterOneLine) {
    struct Case {
        const char* name;
        std::string exe;  // empty: no file (a kernel thread)
        const char* code;
    };
    // Code 2 is ENOENT and 8 is ENOEXEC. The script is longer than 20 bytes, so it is refused for
    // its content and not its length. "\x7f" stands apart from "ELF" because the hex escape would
    // otherwise take in the E.
    for (const Case& c : {Case{"no program", "", "2"}, Case{"not an ELF file", "#!/bin/sh\necho hello there, world\n", "8"},
                          Case{"short file", "\x7f" "ELF", "8"}}) {
        SCOPED_TRACE(c.name);
        TempDir root;
        writeProcess(root, 2, "2 (kthreadd) S 0 0\n", "Uid:\t0\t0\t0\t0\n", c.exe);
        std::vector<ProcessInfo> list;
        auto lines = stdoutLines([&] { list = ProcessAPI::list(root.path()); });
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].arch, stats::CPU_TYPE_ANY);
        EXPECT_EQ(list[0].command, "kthreadd");
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        EXPECT_NE(line.find("/stats/ProcessInfo.cpp:arch(pid:):"), std::string::npos) << line;
        EXPECT_TRUE(statstest::endsWith(line, std::string(" - ") + c.code)) << line;
    }
}

TEST(ProcessList, ProcessWhoseRecordCannotBeReadIsListedWithZeros) {
    TempDir root;
    writeProcess(root, 99, "", "", elfHeader(62));  // ended between the listing and the read
    // The name is never closed. The readable Uid of 5 is still expected as 0, so a bad stat line
    // clears the whole record except the pid.
    writeProcess(root, 100, "100 (garbled", "Uid:\t5\t5\t5\t5\n", elfHeader(62));
    std::vector<ProcessInfo> list = ProcessAPI::list(root.path());
    // The checks by index below need a fixed order, and the test doesn't rely on the one list()
    // returns.
    std::sort(list.begin(), list.end(), [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    ASSERT_EQ(list.size(), 2u);
    for (const ProcessInfo& process : list) {
        SCOPED_TRACE(process.pid);
        EXPECT_EQ(process.command, "");
        EXPECT_EQ(process.ppid, 0);
        EXPECT_EQ(process.pgid, 0);
        EXPECT_EQ(process.uid, 0);
        EXPECT_EQ(process.status, 0);
    }
    EXPECT_EQ(list[0].pid, 99);
    EXPECT_EQ(list[1].pid, 100);
}

TEST(ProcessList, NoProcessTablePrintsOneLine) {
    TempDir root;
    // Starts with one element, so that an empty list proves the result was assigned.
    std::vector<ProcessInfo> list{ProcessInfo{}};
    auto lines = stdoutLines([&] { list = ProcessAPI::list(root.path()); });
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(isFailureLine(lines[0], "ERROR", "ProcessInfo.cpp", "list() - Need root - kern_return_t: 2"));
}

TEST(ProcessList, ThisMachineListsThisProcess) {
    std::vector<ProcessInfo> list;
    // The captured lines are dropped: other processes, such as kernel threads, may have no
    // readable program and print one each.
    stdoutLines([&] { list = ProcessAPI::list(); });
    auto self = std::find_if(list.begin(), list.end(), [](const ProcessInfo& p) { return p.pid == ::getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->ppid, ::getppid());
    EXPECT_EQ(self->pgid, ::getpgrp());
    EXPECT_EQ(self->uid, static_cast<std::int64_t>(::geteuid()));
    EXPECT_FALSE(self->command.empty());
#if defined(__x86_64__)
    // The process looked up is this test binary, so the target it was built for is the expected
    // type.
    EXPECT_EQ(self->arch, stats::CPU_TYPE_X86_64);
#elif defined(__aarch64__)
    EXPECT_EQ(self->arch, stats::CPU_TYPE_ARM64);
#endif
}

}  // namespace
