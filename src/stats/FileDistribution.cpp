/*
 * Derives the slice for the space that the listed slices leave over, together with its share of
 * capacity.
 */
#include "FileDistribution.h"

namespace stats {

FileType FileDistribution::other() const {
    std::int64_t rest = capacity;
    for (const FileType& slice : distribution) {
        if (slice.name != FileTypeName::Calculating) rest -= slice.bytes;
    }
    return {FileTypeName::Other, rest, static_cast<double>(rest) / static_cast<double>(capacity)};
}

}  // namespace stats
