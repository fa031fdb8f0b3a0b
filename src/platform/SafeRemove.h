#pragma once

#include "ResourceValues.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

// Permanent removal of one item that never acts outside it. Everything below the item is
// removed relative to open directory descriptors, so a folder swapped for a link while the
// removal runs is not followed; a symbolic link is removed as itself, whether it is the item
// or lies inside it; a file system mounted inside a folder, a bind mount too, is not entered
// and stays. Folders of any depth are removed with a bounded number of open descriptors.
//
// Never removed: "/", the home folder by either of its names ($HOME and the password
// database's), under another spelling or through a link, and every folder above the home.
//
// An instance keeps what many removals share (the protected items, the folder of the last
// item); it is meant for one thread, for the length of one clean.
class SafeRemove {
public:
    enum class Outcome {
        Removed,       // the item is gone
        NotDeletable,  // nothing was touched: refused, missing, or not ours to delete
        Failed,        // removal ran but left something in place
    };

    SafeRemove();
    ~SafeRemove();
    SafeRemove(const SafeRemove&) = delete;
    SafeRemove& operator=(const SafeRemove&) = delete;

    // The item a scan found. `path` is an absolute raw byte path and `root` the folder it was
    // found below (the scanned place); the root may itself be reached through links, the
    // folders between it and the item may not. Refused, besides the protected items: a path
    // not below root, an item that is no longer the one with `identity` or has changed since
    // (compared on the item as it is opened; a zero identity is not compared), a relative or empty path, one whose last component is "." or "..", an
    // item on another file system or mount than its folder (a mount point), and an item whose
    // folder the effective user may not change. An empty root means the item's own folder.
    Outcome removeItem(const std::string& path, const FileId& identity, const std::string& root);

    // One item without a known identity; its folder is found as the system resolves it.
    static Outcome remove(const std::string& path);

private:
    bool isProtected(const struct stat& item, const std::string& path) const;
    int parentFolder(const std::string& root, const std::string& parentPath);

    std::vector<FileId> protected_;
    std::vector<std::string> homes_;
    // The folder of the last item, kept open for the next one in it.
    std::string cachedRoot_;
    std::string cachedParent_;
    int cachedFd_ = -1;
    struct stat cachedStat_ {};
    bool cachedWritable_ = false;
};

}  // namespace platform
