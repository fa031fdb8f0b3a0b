#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

struct dirent64;

namespace platform {

// The raw reading every walk is built on: a folder's entries by getdents64 into a 64 KiB
// buffer, an item's values by statx with only the fields asked for, folders opened relative
// to their parent without following links.
class FolderReader {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Opens the folder `name` in an open folder: O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC.
    static int openChild(int dirfd, const char* name);
    // Opens a folder by its path below an open folder, never through a link on the way nor
    // out of it through ".." (an empty path opens the folder itself again).
    static int openBelow(int rootfd, std::string_view relative);
    // statx of a name in an open folder, never following a link, mounting or syncing.
    static bool statAt(int dirfd, const char* name, unsigned mask, struct statx& out);
    // The device of a statx result, as stat gives it.
    static dev_t deviceOf(const struct statx& sx);
    // The fields of a statx result that walks look at, written into a stat: type and mode,
    // size, modification time, device and inode.
    static void toStat(const struct statx& sx, struct stat& out);

    // The mount a folder is on: its mount id where the kernel gives one, else its device.
    // A walk enters no folder whose mount differs from its root's.
    struct Mount {
        std::uint64_t id = 0;
        dev_t device = 0;
        bool hasId = false;
        bool operator==(const Mount& other) const {
            return hasId && other.hasId ? id == other.id : device == other.device;
        }
    };
    // The mount of a name in an open folder, or of the folder itself for an empty name.
    static bool mountOf(int dirfd, const char* name, Mount& out);
    // Whether the name in an open folder is on `mount`; true when that cannot be told (the
    // opening then fails or checks again).
    static bool onMount(int dirfd, const char* name, const Mount& mount);
    // openChild of a folder on `mount` only: -1 with errno EXDEV when another file system is
    // mounted there (in one call where the kernel can refuse the crossing itself).
    static int openChildOn(int dirfd, const char* name, const Mount& mount);
    // openBelow of a folder on `mount` only: -1 with errno EXDEV when it lies on another.
    static int openBelowOn(int rootfd, std::string_view relative, const Mount& mount);
    // Whether the item at `path` (a link there taken as itself) is on the mount of the folder
    // `place` (reached as a walk's root is, through a link too); false when either cannot be
    // looked at. For folders found by name below a place rather than by a walk.
    static bool onMountOf(const std::string& place, const std::string& path);

    explicit FolderReader(int fd);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next entry but "." and ".."; nullptr at the end or on a failed read (error() then
    // holds the errno).
    const struct dirent64* next();
    int error() const { return error_; }

private:
    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    int error_ = 0;
    bool end_ = false;
};

}  // namespace platform
