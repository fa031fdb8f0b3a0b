#include "platform/PathName.h"

namespace platform {

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::string withoutTrailingSlashes(std::string path) {
    path.resize(withoutTrailingSlashes(std::string_view(path)).size());
    return path;
}

std::string lastPathComponent(const std::string& path) {
    std::string_view trimmed = withoutTrailingSlashes(std::string_view(path));
    if (trimmed == "/") return "/";
    std::size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) return std::string(trimmed);
    return std::string(trimmed.substr(slash + 1));
}

}  // namespace platform
