/*
 * Turns the kernel's mount table into volume records and keeps their slices of used and free space
 * current. A mount entry passes through the visibility, network and removable checks into a
 * VolumeResources, and from there into a shared VolumeInfo. The main volume comes from a list kept
 * per root folder, so repeated calls hand out the same record. The first request for a record's
 * slices starts two folder sizings, whose completions add a slice each and shrink the Calculating
 * slice. Space can later be read again without repeating those sizings.
 */
#include "VolumeInfo.h"

#include "KernelFiles.h"
#include "engine/FolderInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/PathName.h"
#include "platform/Places.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>
#include <sys/statvfs.h>
#include <utility>

namespace stats {

namespace {

// Where device backups are kept, as the catalogue names the place.
constexpr const char* kDeviceBackupPlace = "file://~/.local/share/MobileSync/Backup/";

// One line of the mount table.
struct MountEntry {
    // Kept as text because they are joined into a folder name; mountTable() lets through digits
    // only.
    std::string major, minor;
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// The mount table escapes blanks, tabs, line ends and backslashes as three octal digits.
std::string unescape(std::string_view text) {
    // For example "\040" gives 0*64 + 4*8 + 0 = 32, a blank, so "/mnt/my\040disk" becomes "/mnt/my
    // disk". A backslash without three octal digits after it is copied as it stands.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                int value = (digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0');
                // Three octal digits reach 511, so values above one byte stay as text, and so does
                // "\000", which would put a zero byte inside a path.
                if (value > 0 && value < 256) {
                    out.push_back(static_cast<char>(value));
                    // Skips the digits; the loop's own increment steps over the backslash.
                    i += 3;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// An empty text does not count as digits, so a device such as "8:" is refused.
bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Runs of blanks count as one separator and give no empty words. The views point into `line`, so
// the text behind it must outlive them.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// The mount table, one entry per mount point: a later mount over the same point is on top
// and replaces the earlier one in its place. nullopt when the table cannot be read.
std::optional<std::vector<MountEntry>> mountTable(const std::string& root) {
    // The views cut below point into `text`, which therefore has to stay alive and unchanged for
    // the whole loop.
    std::optional<std::string> text = KernelFiles::read(KernelFiles::path(root, "/proc/self/mountinfo"));
    if (!text) return std::nullopt;
    std::vector<MountEntry> entries;
    std::map<std::string, std::size_t> byPoint;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a line end leaves nothing behind and so ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::vector<std::string_view> parts = words(line);
        // The number of optional fields varies, so the type and source are found from the "-" and
        // not by a fixed position. In "40 25 8:3 / /data rw shared:7 - ext4 /dev/sda3 rw" the dash
        // is word 7, the type follows it and the source comes after that. A line with fewer than
        // six words before the dash, or fewer than two after it, is skipped.
        auto separator = std::find(parts.begin(), parts.end(), std::string_view("-"));
        if (parts.size() < 5 || separator == parts.end() || separator - parts.begin() < 6 || parts.end() - separator < 3) {
            continue;
        }
        MountEntry entry;
        std::string_view device = parts[2];
        std::size_t colon = device.find(':');
        if (colon == std::string_view::npos) continue;
        entry.major = device.substr(0, colon);
        entry.minor = device.substr(colon + 1);
        // Both become a name below /sys/dev/block.
        if (!allDigits(entry.major) || !allDigits(entry.minor)) continue;
        entry.mountPoint = unescape(parts[4]);
        entry.fsType = unescape(separator[1]);
        entry.source = unescape(separator[2]);
        // The point is later joined to the root folder and compared as a path, so it has to be
        // absolute.
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') continue;

        // The map holds positions, not pointers, because the vector may move its entries as it
        // grows. The key is copied here, before the entry is moved away.
        auto [it, added] = byPoint.emplace(entry.mountPoint, entries.size());
        if (added) entries.push_back(std::move(entry));
        else entries[it->second] = std::move(entry);
    }
    return entries;
}

// Matches the whole type name; a type that is not listed counts as local.
bool isNetwork(const MountEntry& entry) {
    static const std::set<std::string, std::less<>> types = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "fuse.sshfs", "fuse.glusterfs",
    };
    return types.count(entry.fsType) != 0;
}

bool isBlockDevice(const MountEntry& entry) { return entry.source.rfind("/dev/", 0) == 0; }

// Matches whole path parts: "/boot/efi" is under "/boot", "/bootstrap" is not. With "/" as the
// folder just "/" itself matches, which is why callers test for the root separately.
bool under(const std::string& path, std::string_view folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// What a user thinks of as a volume: the root, disks and network shares; not the kernel's
// pseudo file systems, read-only package images or the boot partitions.
bool isVisible(const MountEntry& entry) {
    // Tested first, so a root on an overlay or another source outside /dev still counts as a
    // volume.
    if (entry.mountPoint == "/") return true;
    // Has to come before the block device test, which a boot partition or a loop-mounted package
    // image would pass.
    if (entry.fsType == "squashfs" || under(entry.mountPoint, "/boot") || under(entry.mountPoint, "/snap")) return false;
    return isBlockDevice(entry) || isNetwork(entry);
}

bool isRemovable(const MountEntry& entry, const std::string& root) {
    if (!isBlockDevice(entry)) return false;
    // A partition's flag is its disk's, one folder up.
    const std::string device = KernelFiles::path(root, "/sys/dev/block/" + entry.major + ":" + entry.minor);
    std::optional<std::int64_t> flag = KernelFiles::readInteger(device + "/removable");
    // The entry in /sys/dev/block is a link to the device's own folder, so ".." leads to the disk
    // that contains the partition. When neither file can be read the volume counts as fixed.
    if (!flag) flag = KernelFiles::readInteger(device + "/../removable");
    return flag.value_or(0) == 1;
}

VolumeResources resourcesOf(const MountEntry& entry, const std::string& root) {
    VolumeResources values;
    const std::string& point = entry.mountPoint;
    // The last path part: "/media/usb" gives "usb".
    values.name = point == "/" ? std::string("/") : point.substr(point.find_last_of('/') + 1);
    std::optional<VolumeInfo::Space> space = VolumeInfo::readSpace(KernelFiles::path(root, point));
    // The name alone is not enough for the constructor: the values left absent here make it log
    // the error and build a record without a distribution.
    if (!space) return values;
    values.totalCapacity = space->capacity;
    values.isRemovable = isRemovable(entry, root);
    values.availableCapacity = space->available;
    values.isLocal = !isNetwork(entry);
    return values;
}

// A record read from a mount, with the path its space is read again from.
VolumeInfoPtr fromMount(const MountEntry& entry, const std::string& root) {
    VolumeInfoPtr made = VolumeInfo::make(resourcesOf(entry, root));
    // Set only on a record that could be read, so refreshSpace() leaves the others alone.
    if (made->fileDistribution) made->spacePath = KernelFiles::path(root, entry.mountPoint);
    return made;
}

// Hands out a reference to one function-local object, which is how setSpaceReader() replaces what
// readSpace() uses.
VolumeInfo::SpaceReader& spaceReader() {
    static VolumeInfo::SpaceReader reader;
    return reader;
}

// Keyed by the root text exactly as given, so two spellings of one folder have separate lists.
std::map<std::string, std::vector<VolumeInfoPtr>>& volumeLists() {
    static std::map<std::string, std::vector<VolumeInfoPtr>> lists;
    return lists;
}

}  // namespace

// The private Key type lets std::make_shared reach this public constructor while code outside the
// class cannot name the argument.
VolumeInfo::VolumeInfo(Key, const VolumeResources& values) {
    // One absent value is enough to leave the record at its initial values, without even the name.
    if (!values.totalCapacity || !values.isRemovable || !values.availableCapacity || !values.isLocal) {
        platform::SystemLog::line("Error in mount volumes");
        return;
    }
    name = values.name;
    capacity = *values.totalCapacity;
    removable = *values.isRemovable;
    available = *values.availableCapacity;
    isLocal = *values.isLocal;
    fileDistribution = initDistributionWithCapacity(capacity, available);
    image = platform::Icon::folder();
}

VolumeInfoPtr VolumeInfo::make(const VolumeResources& values) { return std::make_shared<VolumeInfo>(Key{}, values); }

VolumeInfoPtr VolumeInfo::make(const std::string& volumeURL, const std::string& root) {
    VolumeResources values;
    std::optional<std::string> path = platform::FileUrl::toPath(volumeURL);
    // A URL that gives no path skips the table and ends, like an unreadable table, in the record
    // without values at the bottom.
    std::optional<std::vector<MountEntry>> table = path ? mountTable(root) : std::nullopt;
    if (table) {
        *path = platform::withoutTrailingSlashes(*path);
        // The volume that holds the path: the mount with the longest matching point.
        const MountEntry* holder = nullptr;
        for (const MountEntry& entry : *table) {
            // With mounts at "/" and "/home", the path "/home/music" matches both, and "/home"
            // wins with 5 characters against 1. The root matches whatever the path is. Visibility
            // is not asked for here, so a boot partition can be found too.
            if ((entry.mountPoint == "/" || under(*path, entry.mountPoint)) &&
                (!holder || entry.mountPoint.size() > holder->mountPoint.size())) {
                holder = &entry;
            }
        }
        if (holder) return fromMount(*holder, root);
    }
    return make(values);
}

std::vector<VolumeInfoPtr> VolumeInfo::mountedVolumes(const std::string& root) {
    std::vector<VolumeInfoPtr> list;
    std::optional<std::vector<MountEntry>> table = mountTable(root);
    if (!table) return list;
    // Puts the root first, where getMainVolume() takes it from, and keeps the mount order of the
    // rest.
    std::stable_partition(table->begin(), table->end(), [](const MountEntry& e) { return e.mountPoint == "/"; });
    for (const MountEntry& entry : *table) {
        if (isVisible(entry)) list.push_back(fromMount(entry, root));
    }
    return list;
}

VolumeInfoPtr VolumeInfo::getMainVolume(const std::string& root) {
    // The reference is into the kept map, so the list assigned below stays for later calls. An
    // empty result is not final: the next call reads the mount table again.
    std::vector<VolumeInfoPtr>& list = volumeLists()[root];
    if (list.empty()) list = mountedVolumes(root);
    if (!list.empty()) return list.front();
    // Nothing mounted could be read: the graph still gets a record, one without slices.
    static const VolumeInfoPtr unreadable = make(VolumeResources{});
    return unreadable;
}

std::vector<VolumeInfoPtr> VolumeInfo::volumes(const std::string& root) {
    auto& lists = volumeLists();
    // Looks the root up without creating an entry for it. The caller gets its own vector, but the
    // records in it are the shared ones.
    auto it = lists.find(root);
    return it == lists.end() ? std::vector<VolumeInfoPtr>{} : it->second;
}

std::optional<VolumeInfo::Space> VolumeInfo::readSpace(const std::string& path) {
    if (const SpaceReader& reader = spaceReader()) return reader(path);
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
    // Both block counts are in units of f_frsize: 1000 blocks of 4096 bytes are 4096000 bytes.
    // f_bavail leaves out the blocks reserved for privileged users, so those end up in the used
    // share.
    const auto fragment = static_cast<std::int64_t>(fs.f_frsize);
    return Space{static_cast<std::int64_t>(fs.f_blocks) * fragment, static_cast<std::int64_t>(fs.f_bavail) * fragment};
}

void VolumeInfo::setSpaceReader(SpaceReader reader) { spaceReader() = std::move(reader); }

// With a capacity of 1000 and 250 available, Calculating gets 750 bytes and 0.75, Available 250
// bytes and 0.25. Available must stay last, since updateDistribution() inserts in front of the
// last slice.
FileDistribution VolumeInfo::initDistributionWithCapacity(std::int64_t capacity, std::int64_t available) {
    const std::int64_t used = capacity - available;
    const double x = static_cast<double>(available) / static_cast<double>(capacity);
    return {capacity, available, {{FileTypeName::Calculating, used, 1 - x}, {FileTypeName::Available, available, x}}};
}

std::optional<std::vector<FileType>> VolumeInfo::getDistribution() {
    // Set once per record, so later calls return the current slices without starting the sizings
    // again.
    if (!startCalculating) {
        calculatingDistributionForLocalVolume();
        startCalculating = true;
    }
    if (!fileDistribution) return std::nullopt;
    return fileDistribution->distribution;
}

// Starts two independent sizings that may finish in either order. Both completions are needed to
// bring the slices to calculateModule, the count at which Calculating gets its final name.
void VolumeInfo::calculatingDistributionForLocalVolume() {
    // Each completion keeps the record alive until it has run.
    VolumeInfoPtr self = shared_from_this();
    engine::FolderInfo::asyncGetFolderSize(platform::Places::applicationsFolder(),
                                           [self](std::int64_t size) { self->doneApps(size); });
    std::optional<std::string> backups = platform::FileUrl::toPath(engine::ModuleInfo::wrappUrl(kDeviceBackupPlace));
    engine::FolderInfo::asyncGetFolderSize(backups.value_or(std::string()),
                                           [self](std::int64_t size) { self->doneIOS(size); });
}

void VolumeInfo::doneApps(std::int64_t size) {
    platform::Console::line("THE Apps SIZE IS " + std::to_string(size));
    updateDistribution(FileTypeName::Apps, size);
}

void VolumeInfo::doneIOS(std::int64_t size) {
    platform::Console::line("THE IOS SIZE IS " + std::to_string(size));
    updateDistribution(FileTypeName::IOS, size);
}

void VolumeInfo::updateDistribution(FileTypeName kind, std::int64_t size) {
    // A record that could not be read has nothing to divide and ignores the size.
    if (!fileDistribution) return;
    std::vector<FileType>& slices = fileDistribution->distribution;
    const double fraction = static_cast<double>(size) / static_cast<double>(fileDistribution->capacity);
    for (FileType& slice : slices) {
        if (slice.name == kind) {
            slice.bytes = size;
            slice.percent = fraction;
            return;
        }
    }
    // Before the last slice, Available.
    slices.insert(slices.empty() ? slices.end() : slices.end() - 1, FileType{kind, size, fraction});
    recalculateFileDistribution();
}

// Gives the Calculating slice what other() reports, then works out the shares again. At three
// slices it keeps its name; at four it takes the name from other(), and later calls find no
// Calculating slice.
void VolumeInfo::recalculateFileDistribution() {
    if (!fileDistribution) return;
    std::vector<FileType>& slices = fileDistribution->distribution;
    // Counted after the insertion in updateDistribution(), so the new slice is included.
    const std::size_t count = slices.size();
    const double capacityBytes = static_cast<double>(fileDistribution->capacity);
    for (FileType& slice : slices) {
        if (slice.name == FileTypeName::Calculating) {
            const FileType rest = fileDistribution->other();
            slice.bytes = rest.bytes;
            slice.percent = rest.percent;
            if (count == calculateModule) slice.name = rest.name;
        }
        slice.percent = static_cast<double>(slice.bytes) / capacityBytes;
    }
}

void VolumeInfo::refreshSpace() {
    if (spacePath.empty() || !fileDistribution) return;
    std::optional<Space> space = readSpace(spacePath);
    if (!space) return;  // keeps what it showed last
    // Size and free space are held both in the record and in its distribution, and the two copies
    // have to change together.
    capacity = space->capacity;
    available = space->available;
    FileDistribution& d = *fileDistribution;
    d.capacity = capacity;
    d.available = available;
    // The rest slice is Calculating until both sizes are in, then Other; it holds what the
    // others leave of the capacity.
    FileType* rest = nullptr;
    std::int64_t others = 0;
    for (FileType& slice : d.distribution) {
        // Available is updated before it is added to `others` in the same pass; otherwise the rest
        // would be worked out from the old free space.
        if (slice.name == FileTypeName::Available) slice.bytes = available;
        if (!rest && (slice.name == FileTypeName::Calculating || slice.name == FileTypeName::Other))
            rest = &slice;
        else
            others += slice.bytes;
    }
    // With a capacity of 1000, 300 available, and Apps and IOS at 100 and 50, the rest becomes
    // 1000 - 450 = 550.
    if (rest) rest->bytes = capacity - others;
    const double capacityBytes = static_cast<double>(capacity);
    // Comes last because a new capacity changes the share of measured slices too, although their
    // bytes stay.
    for (FileType& slice : d.distribution) slice.percent = static_cast<double>(slice.bytes) / capacityBytes;
}

}  // namespace stats
