#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class FolderInfo;

// The result of a listing walk: the nodes found, in walk order, and their total size.
struct ChildrenInfo {
    std::vector<std::shared_ptr<FolderInfo>> children;
    std::int64_t totalSize = 0;
};

}  // namespace engine
