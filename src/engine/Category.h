#pragma once

#include "CheckState.h"
#include "FolderInfo.h"
#include "FolderUrl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One cleanable group of a module. A plain value: copies share the nodes in `files`.
struct Category {
    std::string title;
    std::string image;
    std::int64_t size = 0;
    std::string description;
    FolderUrl url{""};
    std::vector<FolderUrl> urls;
    std::string type = "Folder";
    std::vector<FolderInfoPtr> files;
    CheckState state = 0;
};

}  // namespace engine
