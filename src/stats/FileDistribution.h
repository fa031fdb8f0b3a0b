#pragma once

#include "FileType.h"

#include <cstdint>
#include <vector>

namespace stats {

// One volume's use: capacity, free space when the record was made, and the slices.
struct FileDistribution {
    std::int64_t capacity = 0;
    std::int64_t available = 0;
    std::vector<FileType> distribution;

    // Named Other: the capacity less every slice not named Calculating, with its fraction.
    FileType other() const;
};

}  // namespace stats
