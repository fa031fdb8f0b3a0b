/*
 * Helpers that capture what a block prints, split it into lines and match failure messages by
 * their two ends.
 */
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace statstest {

// A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". Empty text gives no lines.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The lines a block writes to standard output.
template <typename Block>
std::vector<std::string> stdoutLines(Block block) {
    ::testing::internal::CaptureStdout();
    // GoogleTest allows one capture of a stream at a time, so the block must not call
    // stdoutLines() itself.
    block();
    return splitLines(::testing::internal::GetCapturedStdout());
}

template <typename Block>
std::vector<std::string> stderrLines(Block block) {
    ::testing::internal::CaptureStderr();
    block();
    return splitLines(::testing::internal::GetCapturedStderr());
}

inline bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// "ERROR - <source path>:<rest>" from the given source file of src/stats.
inline ::testing::AssertionResult isFailureLine(const std::string& line, const std::string& prefix,
                                                const std::string& file, const std::string& rest) {
    const std::string head = prefix + " - ";
    const std::string tail = "/stats/" + file + ":" + rest;
    // Only the start and end are compared, since the path between them depends on where the
    // sources were built.
    if (line.rfind(head, 0) == 0 && endsWith(line, tail)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "line \"" << line << "\" is not \"" << head << "..." << tail << "\"";
}

}  // namespace statstest
