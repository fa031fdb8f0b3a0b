/*
 * Captures standard output and standard error and compares what Console and SystemLog wrote, byte
 * for byte. The threaded test has several writers send lines whose full text can be rebuilt from
 * the two numbers they carry, then splits the capture and checks each line against its rebuilt
 * text. The other tests cover empty and binary text, the copy on standard error and the error and
 * warning prefixes.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Returns only lines closed by a newline; text after the last one is left out and shows up as a
// false flag.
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
    // The 300 filler letters differ per thread ('a' for 0, 'h' for 7), so a piece of another
    // thread's line breaks the comparison.
    return head + std::string(300, static_cast<char>('a' + thread)) + " end";
}

TEST(Console, LinesFromManyThreadsComeOutWhole) {
    constexpr int kThreads = 8, kLines = 200;
    testing::internal::CaptureStdout();
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t] {
                for (int n = 0; n < kLines; ++n) platform::Console::line(lineText(t, n));
            });
        for (auto& thread : threads) thread.join();
    }
    // Read only after every writer has joined, since ending the capture earlier would lose lines.
    std::string out = testing::internal::GetCapturedStdout();

    bool endsWithNewline = false;
    std::vector<std::string> lines = splitLines(out, endsWithNewline);
    EXPECT_TRUE(endsWithNewline);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::map<int, int> next;  // per thread, the line number expected next
    for (const std::string& line : lines) {
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &n), 2) << line;
        // Checked before t is used to rebuild the line and to index the map.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        ASSERT_EQ(line, lineText(t, n)) << "torn line";
        // A new map entry starts at 0, which is each thread's first line number. Lines of
        // different threads may interleave freely.
        EXPECT_EQ(n, next[t]++) << "lines of one thread out of order";
    }
}

TEST(Console, EmptyAndBinaryTextStayAsGiven) {
    testing::internal::CaptureStdout();
    platform::Console::line("");
    // The explicit length 12 keeps the text beyond the NUL; a plain literal would end at "nul".
    platform::Console::line(std::string("nul\0inside \xff", 12));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("\nnul\0inside \xff\n", 14));
}

TEST(SystemLog, LineAlsoGoesToStandardError) {
    testing::internal::CaptureStderr();
    platform::SystemLog::line("Dustpan test message");
    platform::SystemLog::line("second");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dustpan test message\nsecond\n");
}

}  // namespace

TEST(Console, ReaderFailureAndWarningLines) {
    testing::internal::CaptureStdout();
    platform::Console::error("/src/stats/Reader.cpp", "open() - not found");
    platform::Console::warning("/src/stats/Reader.cpp", "open() - already open");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR - /src/stats/Reader.cpp:open() - not found\nWARNING - /src/stats/Reader.cpp:open() - already open\n");
}
