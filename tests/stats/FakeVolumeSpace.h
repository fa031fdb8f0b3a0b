#pragma once

#include "stats/VolumeInfo.h"

#include <optional>
#include <string>
#include <vector>

namespace statstest {

// Stands in for statvfs while it lives, answering every path with the space it holds.
class FakeVolumeSpace {
public:
    explicit FakeVolumeSpace(std::optional<stats::VolumeInfo::Space> space) : space_(space) {
        stats::VolumeInfo::setSpaceReader([this](const std::string& path) {
            asked.push_back(path);
            return space_;
        });
    }
    ~FakeVolumeSpace() { stats::VolumeInfo::setSpaceReader({}); }
    FakeVolumeSpace(const FakeVolumeSpace&) = delete;
    FakeVolumeSpace& operator=(const FakeVolumeSpace&) = delete;

    void set(std::optional<stats::VolumeInfo::Space> space) { space_ = space; }
    std::vector<std::string> asked;

private:
    std::optional<stats::VolumeInfo::Space> space_;
};

}  // namespace statstest
