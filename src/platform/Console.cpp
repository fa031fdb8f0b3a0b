/*
 * Escapes text and writes it out as whole lines, to standard output for the console calls and to
 * syslog and standard error for the system log. Stream writes meet in writeEscaped, which adds the
 * line end and holds one mutex for both streams.
 */
#include "platform/Console.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <syslog.h>
#include <utility>

namespace platform {

namespace {
std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}

// A line already escaped.
void writeEscaped(std::FILE* stream, std::string line) {
    // Added after escaping, which would have turned it into "\x0a".
    line.push_back('\n');
    std::lock_guard lock(outputMutex());
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void writeLine(std::FILE* stream, std::string_view text) { writeEscaped(stream, Console::escaped(text)); }
}  // namespace

std::string Console::escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 1);  // and the line end most callers add
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            // Byte 0x1b has halves 1 and 11, giving "\x1b".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void Console::line(std::string_view text) { writeLine(stdout, text); }

void Console::error(std::string_view source, std::string_view rest) {
    line("ERROR - " + std::string(source) + ":" + std::string(rest));
}

void Console::warning(std::string_view source, std::string_view rest) {
    line("WARNING - " + std::string(source) + ":" + std::string(rest));
}

void SystemLog::line(std::string_view text) {
    static std::once_flag opened;
    std::call_once(opened, [] { ::openlog("Dustpan", LOG_PID, LOG_USER); });
    std::string escaped = Console::escaped(text);
    ::syslog(LOG_NOTICE, "%s", escaped.c_str());
    // Moved only after syslog has read it.
    writeEscaped(stderr, std::move(escaped));
}

}  // namespace platform
