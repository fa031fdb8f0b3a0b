/*
 * Reads small text files below a root folder and turns their content into trimmed text, integers
 * or valid UTF-8. The integer reader passes the whole file through read(), then trim(), then a
 * strict parse, so trailing line ends are accepted and trailing words are not. Failed file access
 * comes back as nullopt or false with errno holding the cause, which callers report, so the code
 * here keeps errno intact up to the return. No state is kept between calls.
 */
#include "KernelFiles.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace stats {

std::string KernelFiles::path(const std::string& root, std::string_view absolute) {
    // Trailing slashes go so that the join has just one: "/" becomes empty and gives "/proc",
    // "/tmp/x/" gives "/tmp/x/proc".
    std::string_view base = root;
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    std::string out(base);
    out.append(absolute);
    return out;
}

std::optional<std::string> KernelFiles::read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before data came, so it is tried again.
            if (errno == EINTR) continue;
            // close() may overwrite errno, so the read's cause is kept across it.
            int saved = errno;
            ::close(fd);
            errno = saved;
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::string_view KernelFiles::trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::optional<std::string> KernelFiles::readTrimmed(const std::string& path) {
    std::optional<std::string> text = read(path);
    if (!text) return std::nullopt;
    return std::string(trim(*text));
}

std::optional<std::int64_t> KernelFiles::parseInteger(std::string_view text) {
    text = trim(text);
    // from_chars takes a minus sign but no plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> KernelFiles::readInteger(const std::string& path) {
    std::optional<std::string> text = read(path);
    if (!text) return std::nullopt;
    std::optional<std::int64_t> value = parseInteger(*text);
    // The read itself succeeded, so errno is set here to tell callers that the content was
    // malformed.
    if (!value) errno = EINVAL;
    return value;
}

bool KernelFiles::forEachNumericEntry(const std::string& folder,
                                      const std::function<void(const std::string&)>& visit) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return false;
    for (;;) {
        // readdir() returns null both at the end and on failure; only errno tells them apart, and
        // visit() may have changed it.
        errno = 0;
        dirent* entry = ::readdir(dir.get());
        if (!entry) return errno == 0;
        std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        visit(std::string(name));
    }
}

}  // namespace stats

namespace stats {

std::string KernelFiles::decodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (c < 0x80) length = 1;
        else if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;       // no overlong forms
            else if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            else if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        }
        // A sequence cut off by the end of the text counts as invalid, so the loop below does not
        // read past it.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned char next = p[i + k];
            unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            valid = next >= lo && next <= hi;
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            // Only one byte is skipped, so a valid character right after a broken lead byte
            // survives: C3 41 gives U+FFFD, then "A".
            ++i;
        }
    }
    return out;
}

}  // namespace stats
