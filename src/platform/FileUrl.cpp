#include "platform/FileUrl.h"

namespace platform {

namespace {

// Returns -1 for anything but a hex digit, in either case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// '%', '?' and '#' are left out, so encodePath escapes them and toPath can't mistake them for an
// escape, a query or a fragment.
bool isPathChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':                                  // unreserved
    case '!': case '$': case '&': case '\'': case '(': case ')':            // sub-delims
    case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::optional<std::string> FileUrl::toPath(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
    url.remove_prefix(scheme.size());
    constexpr std::string_view localhost = "localhost";
    if (url.substr(0, localhost.size()) == localhost) url.remove_prefix(localhost.size());
    if (url.empty() || url.front() != '/') return std::nullopt;
    // A query or fragment is no part of a file's path.
    if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);

    // Decoding comes after the cut, so an escaped "%23" stays in the path as '#'.
    std::string path;
    path.reserve(url.size());
    for (std::size_t i = 0; i < url.size(); ++i) {
        char c = url[i];
        if (c != '%') {
            if (c == '\0') return std::nullopt;
            path.push_back(c);
            continue;
        }
        // Digits past the end count as invalid, so a trailing "%4" is refused.
        int hi = i + 1 < url.size() ? hexValue(url[i + 1]) : -1;
        int lo = i + 2 < url.size() ? hexValue(url[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        char decoded = static_cast<char>(hi * 16 + lo);
        if (decoded == '\0') return std::nullopt;
        path.push_back(decoded);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return path;
}

std::string FileUrl::encodePath(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // Unsigned, so bytes above 127 don't become negative indexes into digits. A space, 32, gives 2
    // and 0: "%20".
    for (unsigned char c : path) {
        if (isPathChar(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string FileUrl::fromPath(std::string_view path) { return "file://" + encodePath(path); }

}  // namespace platform
