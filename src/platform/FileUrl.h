#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "file://" URLs in text form. Paths are raw bytes: decoding and encoding never pass a
// name through a character-set conversion.
class FileUrl {
public:
    // The absolute byte path of a "file://" URL (an optional "localhost" host is accepted);
    // nullopt when the text is no file URL, has no absolute path or holds a malformed escape
    // or a NUL, encoded or not.
    static std::optional<std::string> toPath(std::string_view url);

    // "file://" followed by the percent-encoded path. A directory keeps its trailing "/".
    static std::string fromPath(std::string_view path);

    // Percent-encodes every byte outside the URL path set (unreserved, sub-delims, ":", "@", "/").
    static std::string encodePath(std::string_view path);
};

}  // namespace platform
