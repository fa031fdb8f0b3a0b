/*
 * Path-text helpers that work on the characters alone, without asking the file system; both public
 * functions share one trimming step.
 */
#include "platform/PathName.h"

namespace platform {

namespace {
std::string_view trimmed(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}
}  // namespace

std::string withoutTrailingSlashes(std::string_view path) { return std::string(trimmed(path)); }

std::string lastPathComponent(const std::string& path) {
    std::string_view t = trimmed(path);
    // Without this, the root's only slash would yield an empty name.
    if (t == "/") return "/";
    std::size_t slash = t.rfind('/');
    if (slash == std::string_view::npos) return std::string(t);
    return std::string(t.substr(slash + 1));
}

}  // namespace platform
