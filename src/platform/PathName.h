#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path without trailing "/" ("/" itself stays).
std::string withoutTrailingSlashes(std::string_view path);
// The last component of a path, trailing "/" ignored ("/" for the root).
std::string lastPathComponent(const std::string& path);

}  // namespace platform
