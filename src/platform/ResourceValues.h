#pragma once

#include "Icon.h"
#include "PathName.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// What a scan saw of a file-system item, so a removal acts on that item only: its device and
// inode, and a stamp of what an item that takes over a freed inode number would not share.
// For a file the stamp covers its type, size, modification time to the nanosecond and birth
// time (where the file system records one); for a folder its type and birth time only, since
// its size and time change with its contents. Sixteen bytes: a scan keeps one per node.
struct FileId {
    std::uint64_t inode = 0;
    std::uint32_t device = 0;  // as the kernel keeps it: 12 bits major, 20 bits minor
    std::uint32_t stamp = 0;   // keyed per run; 0 when not taken
    bool operator==(const FileId&) const = default;
    bool known() const { return device != 0 || inode != 0; }
    bool sameItem(const FileId& other) const { return device == other.device && inode == other.inode; }
    // Whether the item that shows `now` is still the one seen: the same item, and unchanged
    // where a stamp was taken.
    bool matches(const FileId& now) const { return sameItem(now) && (stamp == 0 || stamp == now.stamp); }

    static std::uint32_t packDevice(std::uint64_t device);
    // Device and inode only.
    static FileId of(const struct stat& st);
    // With the stamp; the statx asked for at least kStatxMask.
    static FileId of(const struct statx& sx);
    static constexpr unsigned kStatxMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO;
};

using Date = std::chrono::system_clock::time_point;

// The date of a file time (seconds and nanoseconds since 1970, as stat and statx give them).
// A date beyond what Date holds (about the years 1678 to 2262) is clamped to its end, so a
// file dated 2300 still reads as new and one dated 1500 as old.
Date dateFromFileTime(std::int64_t seconds, std::int64_t nanoseconds);

// The values one stat gives for an item, never following a symbolic link: a link is
// described as itself.
struct ResourceValues {
    std::string localizedName;          // last path component
    std::string path;                   // the item's path as asked for
    std::optional<std::int64_t> fileSize;  // absent for directories
    std::optional<Date> modificationDate;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool isRegularFile = false;
    bool isHidden = false;   // name starts with "."
    bool isPackage = false;  // no packages on Linux
    Icon effectiveIcon;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t stamp = 0;  // FileId's; 0 when not taken
    FileId identity() const { return {inode, FileId::packDevice(device), stamp}; }

    // Reads the values of the item at path (lstat semantics); nullopt with errno set on failure.
    static std::optional<ResourceValues> read(const std::string& path);
    // The same, relative to an open directory.
    static std::optional<ResourceValues> readAt(int dirfd, const char* name, const std::string& path);
    // Fills the values from a stat result that the caller already has; no stamp.
    static ResourceValues fromStat(const struct stat& st, std::string path);
};

}  // namespace platform
