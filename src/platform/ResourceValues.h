#pragma once

#include "Icon.h"
#include "PathName.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// The identity of a file-system item: its device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
    bool known() const { return device != 0 || inode != 0; }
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
    FileId identity() const { return {device, inode}; }

    // Reads the values of the item at path (lstat semantics); nullopt with errno set on failure.
    static std::optional<ResourceValues> read(const std::string& path);
    // The same, relative to an open directory.
    static std::optional<ResourceValues> readAt(int dirfd, const char* name, const std::string& path);
    // Fills the values from a stat result that the caller already has.
    static ResourceValues fromStat(const struct stat& st, std::string path);
};

}  // namespace platform
