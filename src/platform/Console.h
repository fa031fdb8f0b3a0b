#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whole lines on standard output, safe to call from several threads at once. Every line
// goes out through escaped(): a name holding control bytes can neither drive the terminal
// nor forge a line of its own.
class Console {
public:
    static void line(std::string_view text);
    // The text with each control byte (0x00 to 0x1f and 0x7f) written as "\xhh" in
    // lowercase hex; every other byte, UTF-8 included, as it is.
    static std::string escaped(std::string_view text);
    // The readers' failure and warning lines: "ERROR - " or "WARNING - ", the reader's source
    // file, ":" and the rest (the operation and what went wrong).
    static void error(std::string_view source, std::string_view rest);
    static void warning(std::string_view source, std::string_view rest);
};

// The system log (syslog), with the same line on standard error; escaped as Console's lines.
class SystemLog {
public:
    static void line(std::string_view text);
};

}  // namespace platform
