// Any text as a file URL: a path that comes out is absolute and holds no NUL, and encoding
// it gives a URL of the same path; any bytes encode to a URL that decodes to them.
#include "FuzzFiles.h"
#include "platform/FileUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

using platform::FileUrl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (std::optional<std::string> path = FileUrl::toPath(text)) {
        if (path->empty() || path->front() != '/') fuzzsupport::fail("a path that is not absolute");
        if (path->find('\0') != std::string::npos) fuzzsupport::fail("a path holding a NUL");
        if (FileUrl::toPath(FileUrl::fromPath(*path)) != path) fuzzsupport::fail("encoding changes the path");
    }
    if (!text.empty() && text.front() == '/' && text.find('\0') == std::string::npos) {
        if (FileUrl::toPath(FileUrl::fromPath(text)) != text) fuzzsupport::fail("bytes do not survive encoding");
    }
    return 0;
}
