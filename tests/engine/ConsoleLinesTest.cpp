// Lines that carry a path name the item with its control bytes written out, so a hostile
// name neither drives the terminal nor forges a line of its own.
#include "engine/FolderInfo.h"
#include "platform/Console.h"
#include "platform/DirectoryWalker.h"
#include "platform/ParallelWalk.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using engine::FolderInfo;
using testsupport::ForkedChild;
using testsupport::TempDir;

namespace {

// ESC starts a terminal sequence; the newline would start a line of its own.
const std::string kHostile = std::string("bad\x1b[2J") + "name\nUnreadable folder";
const std::string kPrinted = "bad\\x1b[2Jname\\x0aUnreadable folder";

// Control bytes other than the ends of lines; a newline inside a name shows as a line that
// does not match the one expected.
std::string rawControlIn(const std::string& text) {
    std::string found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') continue;
        if (c < 0x20 || c == 0x7f) found += "byte " + std::to_string(c) + " at " + std::to_string(i) + "; ";
    }
    return found;
}

std::string capturedStdout(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ConsoleLines, AHostileNameIsPrintedEscapedInEveryLineThatCarriesAPath) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.mkdir(kHostile);
    dir.write(kHostile + "/inside", "abc");
    const std::string missing = dir / (kHostile + ".gone");

    struct Case {
        const char* line;
        std::function<std::string()> print;  // what went to the console
        std::string expected;                // one whole line, escaped
    };
    const std::string escapedDir = platform::Console::escaped(dir.path());
    const Case cases[] = {
        {"not deletable", [&] { return capturedStdout([&] { FolderInfo::deleteFile(missing); }); },
         escapedDir + "/" + kPrinted + ".gone  is not deletable!\n"},
        {"sized by listing", [&] { return capturedStdout([&] { FolderInfo::fastFolderSizeAtFSRef(folder); }); },
         escapedDir + "/" + kPrinted + "\n"},
        {"unreadable folder",
         [&] {
             return capturedStdout([&] { platform::Console::line(platform::ParallelWalk::unreadableLine(folder, EACCES)); });
         },
         platform::ParallelWalk::unreadableLine(escapedDir + "/" + kPrinted, EACCES) + "\n"},
        {"system log",
         [&] {
             testing::internal::CaptureStderr();
             platform::SystemLog::line(folder);
             return testing::internal::GetCapturedStderr();
         },
         escapedDir + "/" + kPrinted + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = c.print();
        EXPECT_EQ(rawControlIn(out), "") << out;
        const std::size_t at = out.find(c.expected);
        EXPECT_TRUE(at != std::string::npos && (at == 0 || out[at - 1] == '\n')) << out;
        EXPECT_NE(out.find("\\x1b"), std::string::npos);
        EXPECT_NE(out.find("\\x0a"), std::string::npos);
    }
}

// The line a walk prints for a folder it cannot read, from a real walk.
TEST(ConsoleLines, AWalkReportsAnUnreadableHostileFolderEscaped) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string locked = dir.mkdir("tree/" + kHostile);
    dir.write("tree/" + kHostile + "/secret", "x");
    ::chmod(locked.c_str(), ::geteuid() == 0 ? 0700 : 0);
    auto walk = [&]() -> std::string {
        const std::string out = capturedStdout(
            [&] { platform::DirectoryWalker::walk(dir / "tree", {}, [](platform::WalkEntry&) { return platform::WalkAction::Continue; }); });
        if (out.empty()) return "SKIP the folder could be read";
        if (!rawControlIn(out).empty()) return "raw control bytes: " + out;
        const std::string expected =
            platform::ParallelWalk::unreadableLine(platform::Console::escaped(dir.path()) + "/tree/" + kPrinted, EACCES) + "\n";
        if (out != expected) return "printed: " + out;
        return {};
    };
    const std::string message = ::geteuid() == 0 ? ForkedChild::runUnprivileged(walk) : walk();
    ::chmod(locked.c_str(), 0700);
    EXPECT_CHILD_OK(message);
}
