#pragma once

#include <string_view>

namespace platform {

// Whole lines on standard output, safe to call from several threads at once.
class Console {
public:
    static void line(std::string_view text);
};

// The system log (syslog), with the same line on standard error.
class SystemLog {
public:
    static void line(std::string_view text);
};

}  // namespace platform
