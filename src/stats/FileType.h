#pragma once

#include "FileTypeName.h"

#include <cstdint>

namespace stats {

// One slice of a volume's use.
struct FileType {
    FileTypeName name = FileTypeName::Other;
    std::int64_t bytes = 0;
    double percent = 0;  // fraction of the capacity, 0 to 1 in ordinary use

    bool operator==(const FileType&) const = default;
};

}  // namespace stats
