/*
 * Captures standard output or standard error around calls to the line writers and compares the
 * exact bytes. The threaded test writes lines that can be rebuilt from their own first words, so
 * it can recognise a torn, mixed or misplaced one. The other tests fix the escaping of control
 * bytes and the form of error and warning lines.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns only the lines closed by a newline; a remainder shows in the flag instead. "a\nb" gives
// one line and false, since the search stops at 2 and the size is 3. Empty text gives no lines and
// true.
std::vector<std::string> splitLines(const std::string& text, bool& endsWithNewline) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    endsWithNewline = start == text.size();
    return lines;
}

// A long line that names its thread and number, so a torn or mixed line is recognised.
std::string lineText(int thread, int n) {
    std::string head = "thread " + std::to_string(thread) + " line " + std::to_string(n) + " ";
    // The filler letter depends on the thread, c for thread 2, so a piece of another thread's line
    // stands out.
    return head + std::string(300, static_cast<char>('a' + thread)) + " end";
}

TEST(Console, LinesFromManyThreadsComeOutWhole) {
    constexpr int kThreads = 8, kLines = 200;
    // Capturing starts before the first thread and ends after the last join, so no line falls
    // outside it.
    testing::internal::CaptureStdout();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int n = 0; n < kLines; ++n) platform::Console::line(lineText(t, n));
            });
        for (auto& thread : threads) thread.join();
    }
    std::string out = testing::internal::GetCapturedStdout();

    bool endsWithNewline = false;
    std::vector<std::string> lines = splitLines(out, endsWithNewline);
    EXPECT_TRUE(endsWithNewline);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::map<int, int> next;  // per thread, the line number expected next
    for (const std::string& line : lines) {
        // Only the two numbers are read from the line; the whole text is then built again from
        // them and compared. The range check comes first because the number picks the filler
        // letter.
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &n), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        ASSERT_EQ(line, lineText(t, n)) << "torn line";
        // A thread's entry starts at 0 when first used. Lines of different threads may mix freely,
        // but those of one thread must come in the order written.
        EXPECT_EQ(n, next[t]++) << "lines of one thread out of order";
    }
}

TEST(Console, EmptyTextStaysAndControlBytesAreWrittenOut) {
    testing::internal::CaptureStdout();
    platform::Console::line("");
    // The length is given because the text would otherwise end at the NUL: 3 letters, the NUL,
    // "inside", a space and 0xff make 12.
    platform::Console::line(std::string("nul\0inside \xff", 12));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nnul\\x00inside \xff\n");
}

TEST(Console, EscapedWritesEachControlByteAsHexAndKeepsTheRest) {
    // Bytes below 0x20 and 0x7f turn into \x and two lowercase hex digits. Bytes from 0x80 up pass
    // through, which keeps UTF-8 names legible, and a backslash is not doubled.
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {std::string("\0\x01\x1f", 3), "\\x00\\x01\\x1f"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xff\x80", "caf\xc3\xa9 \xe6\x97\xa5\xff\x80"},  // UTF-8 and other bytes stay
        {"back\\slash x41", "back\\slash x41"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Console::escaped(c.text), c.escaped) << c.text;
}

TEST(SystemLog, LineAlsoGoesToStandardError) {
    testing::internal::CaptureStderr();
    platform::SystemLog::line("Dustpan test message");
    platform::SystemLog::line("second");
    platform::SystemLog::line("bell\a");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dustpan test message\nsecond\nbell\\x07\n");
}

}  // namespace

TEST(Console, ReaderFailureAndWarningLines) {
    // Both kinds go to standard output, with the source path and the message joined by a colon
    // without spaces.
    testing::internal::CaptureStdout();
    platform::Console::error("/src/stats/Reader.cpp", "open() - not found");
    platform::Console::warning("/src/stats/Reader.cpp", "open() - already open");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR - /src/stats/Reader.cpp:open() - not found\nWARNING - /src/stats/Reader.cpp:open() - already open\n");
}
