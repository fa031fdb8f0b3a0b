#pragma once

#include "FileDistribution.h"
#include "FileType.h"
#include "FileTypeName.h"
#include "VolumeResources.h"
#include "platform/Icon.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stats {

class VolumeInfo;
using VolumeInfoPtr = std::shared_ptr<VolumeInfo>;

// One mounted volume with its capacity, free space and use by kind of content. Records are
// shared: the main volume is one record for the whole run. Main thread only.
class VolumeInfo : public std::enable_shared_from_this<VolumeInfo> {
    struct Key {};

public:
    std::optional<std::string> name;
    std::optional<std::string> volumeType;
    std::optional<platform::Icon> image;
    std::int64_t capacity = 0;
    std::int64_t available = 0;
    bool removable = false;
    std::optional<FileDistribution> fileDistribution;
    bool isLocal = true;
    bool startCalculating = false;
    // Slices at which the Calculating slice becomes Other: two at start plus two measured.
    static constexpr std::size_t calculateModule = 4;
    // Where the volume's space is read again (its mount point); empty for a record made from
    // values, which keeps them.
    std::string spacePath;

    // A file system's size and the space an ordinary user may still take there, in bytes.
    struct Space {
        std::int64_t capacity = 0;
        std::int64_t available = 0;
    };
    using SpaceReader = std::function<std::optional<Space>(const std::string& path)>;
    // statvfs of `path`, or what a test put in its place; nullopt when it cannot be read.
    static std::optional<Space> readSpace(const std::string& path);
    // Tests replace the reader; an empty one restores statvfs.
    static void setSpaceReader(SpaceReader reader);

    // The volume mounted at the path of a "file://" URL, read from the mount table and
    // statvfs below `root`. One that cannot be read logs "Error in mount volumes" and keeps
    // the initial values (no distribution).
    static VolumeInfoPtr make(const std::string& volumeURL, const std::string& root = "/");
    // A record from values already read (tests, and the volume list).
    static VolumeInfoPtr make(const VolumeResources& values);

    // The first of volumes(root), building the list when it is empty. With no readable
    // volume at all it is one shared record without a distribution.
    static VolumeInfoPtr getMainVolume(const std::string& root = "/");
    // The visible mounted volumes below `root`, "/" first; a new record for each.
    static std::vector<VolumeInfoPtr> mountedVolumes(const std::string& root = "/");
    // The list kept for `root` (empty until getMainVolume fills it).
    static std::vector<VolumeInfoPtr> volumes(const std::string& root = "/");
    // Calculating (capacity - available) and Available.
    static FileDistribution initDistributionWithCapacity(std::int64_t capacity, std::int64_t available);

    // A copy of the slices; nullopt without a distribution. The first call starts sizing the
    // applications and device-backup folders in the background.
    std::optional<std::vector<FileType>> getDistribution();
    void updateDistribution(FileTypeName name, std::int64_t size);
    void recalculateFileDistribution();
    // Reads the capacity and free space again: Available follows, the measured slices keep
    // their sizes and the unmeasured rest (Calculating or Other) takes what remains.
    void refreshSpace();
    void calculatingDistributionForLocalVolume();
    // The sizings' completions, on the main queue.
    void doneApps(std::int64_t size);
    void doneIOS(std::int64_t size);

    VolumeInfo(Key, const VolumeResources& values);
};

}  // namespace stats
