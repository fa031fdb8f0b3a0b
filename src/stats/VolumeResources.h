#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stats {

// The values a volume record is made from; an absent value (other than the name) means the
// volume could not be read.
struct VolumeResources {
    std::optional<std::string> name;
    std::optional<std::int64_t> totalCapacity;
    std::optional<bool> isRemovable;
    std::optional<std::int64_t> availableCapacity;
    std::optional<bool> isLocal;
};

}  // namespace stats
