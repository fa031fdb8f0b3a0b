#pragma once

#include <string_view>

namespace platform {

// Whole lines on standard output, safe to call from several threads at once.
class Console {
public:
    static void line(std::string_view text);
    // The readers' failure and warning lines: "ERROR - " or "WARNING - ", the reader's source
    // file, ":" and the rest (the operation and what went wrong).
    static void error(std::string_view source, std::string_view rest);
    static void warning(std::string_view source, std::string_view rest);
};

// The system log (syslog), with the same line on standard error.
class SystemLog {
public:
    static void line(std::string_view text);
};

}  // namespace platform
