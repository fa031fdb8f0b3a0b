#pragma once

#include "CheckState.h"

#include <string>

namespace engine {

// One place to scan: a file URL in text form and what a walk makes of it.
struct FolderUrl {
    FolderUrl(std::string url) : url(std::move(url)) {}
    FolderUrl(std::string url, std::string type, CheckState checked)
        : url(std::move(url)), type(std::move(type)), checked(checked) {}

    std::string url;
    // "Folder", "Children", "File" or "FolderWithChildren".
    std::string type = "Folder";
    CheckState checked = 0;
};

}  // namespace engine
