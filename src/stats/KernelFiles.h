#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stats {

// Small readers of the text files of /proc and /sys, relative to a root folder so tests can
// use fixture trees.
class KernelFiles {
public:
    // `absolute` (which starts with "/") below `root`; `root` "/" leaves it as it is.
    static std::string path(const std::string& root, std::string_view absolute);

    // The whole file; nullopt with errno set when it cannot be opened or read. Files of
    // /proc report size 0, so this reads until the end rather than by the size.
    static std::optional<std::string> read(const std::string& path);
    // The file's text without surrounding blanks and line ends.
    static std::optional<std::string> readTrimmed(const std::string& path);
    // A decimal integer that is the file's whole text (blanks and sign allowed).
    static std::optional<std::int64_t> readInteger(const std::string& path);

    static std::string_view trim(std::string_view text);
    // A decimal integer that is the whole of `text`.
    static std::optional<std::int64_t> parseInteger(std::string_view text);

    // Text from the kernel as valid UTF-8: every byte that is not part of a valid sequence
    // becomes U+FFFD.
    static std::string decodeUtf8(std::string_view bytes);

    // Calls `visit` with every name of the folder that is all digits; false with errno set
    // when the folder cannot be opened or read.
    static bool forEachNumericEntry(const std::string& folder, const std::function<void(const std::string&)>& visit);
};

}  // namespace stats
