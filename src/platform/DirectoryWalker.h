#pragma once

#include "ResourceValues.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// One item met by a walk. The path buffer is reused between items: copy what you keep.
class WalkEntry {
public:
    // Made by the walker for the item it is at.
    WalkEntry(const std::string& path, std::string_view name, int level, unsigned char type, int dirfd)
        : path_(path), name_(name), level_(level), type_(type), dirfd_(dirfd) {}

    const std::string& path() const { return path_; }
    std::string_view name() const { return name_; }
    int level() const { return level_; }  // 1 for a direct child of the root
    bool isHidden() const { return !name_.empty() && name_.front() == '.'; }

    // From the directory entry's type when the file system gives it, else from one lstat.
    bool isDirectory();
    bool isSymbolicLink();
    bool isRegularFile();

    // One statx that does not follow links, cached for the entry; nullptr when it failed.
    // Holds the type and mode, size, modification time, device and inode only.
    const struct stat* status();
    // Device, inode and stamp from status(); zero when it failed.
    FileId identity();
    // The item's values, built from status(); cached.
    const std::optional<ResourceValues>& values();

private:
    void resolveType();

    const std::string& path_;
    std::string_view name_;
    int level_;
    unsigned char type_;
    int dirfd_;
    int statState_ = 0;  // 0 not asked, 1 read, -1 failed
    bool valuesBuilt_ = false;
    struct stat stat_ {};
    std::uint32_t stamp_ = 0;  // FileId's, from the same statx
    std::optional<ResourceValues> values_;
};

enum class WalkAction { Continue, SkipDescendants, Stop };

struct WalkOptions {
    bool skipHidden = false;       // hidden items are neither reported nor entered
    bool shallow = false;          // report the root's direct children only
    bool followRootLink = true;    // the root itself may be a link to a folder
};

// Depth-first walk of a folder on the caller's thread, each folder reported before its
// contents, in the order the file system lists them. Works relative to open directory
// descriptors within the process's descriptor budget (past it a folder's descriptor is given
// up while the walk is deeper and opened again by path), so any depth is walked; a symbolic
// link below the root is reported as itself and never entered; a folder on another mount
// than the root's is neither reported nor entered; a folder that cannot be opened or read is
// reported on the console. Walks that need no visitor on the caller's
// thread for every item use ParallelWalk.
class DirectoryWalker {
public:
    using Visitor = std::function<WalkAction(WalkEntry&)>;
    // False when the root cannot be opened as a folder.
    static bool walk(const std::string& root, const WalkOptions& options, const Visitor& visit);
};

}  // namespace platform
