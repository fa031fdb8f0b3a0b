#include "platform/SafeRemove.h"

#include "platform/User.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The mount an open folder lies on; 0 when the kernel does not say. A bind mount of the same
// file system keeps the device number, so only the mount tells it from a plain folder.
std::uint64_t mountOf(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) return 0;
    return (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
}

// "/", the home folder, and the home folder's link when it is one, by identity, so no other
// spelling of them ("/home/u/", "/home//u", the folder a home link points to) gets through.
bool isProtected(const struct stat& item, const std::string& trimmedPath) {
    struct stat st {};
    if (::stat("/", &st) == 0 && sameItem(item, st)) return true;
    const std::string home = User::homeDirectory();
    if (home.empty()) return false;
    if (trimmedPath == home) return true;
    if (::stat(home.c_str(), &st) == 0 && sameItem(item, st)) return true;
    if (::lstat(home.c_str(), &st) == 0 && sameItem(item, st)) return true;
    return false;
}

// Whether the effective user may remove an entry of the folder: write and search permission
// on it, and, for a sticky folder, owning the folder or the entry.
bool mayRemoveFrom(const std::string& parentPath, const struct stat& parent, const struct stat& item) {
    if (::faccessat(AT_FDCWD, parentPath.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    if (parent.st_mode & S_ISVTX) {
        uid_t me = ::geteuid();
        if (me != 0 && me != parent.st_uid && me != item.st_uid) return false;
    }
    return true;
}

struct Entry {
    std::string name;
    unsigned char type;
};

// The names in a folder, read in full before anything is removed from it.
bool listFolder(int dirFd, std::vector<Entry>& out) {
    int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    errno = 0;
    while (struct dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        out.push_back({n, e->d_type});
    }
    bool good = errno == 0;
    ::closedir(dir);
    return good;
}

// Removes everything inside the open folder; true when nothing was left. Never enters a
// link, and never a folder on another device than `device` or on another mount than `mount`.
bool removeContents(int dirFd, dev_t device, std::uint64_t mount) {
    std::vector<Entry> entries;
    bool clean = listFolder(dirFd, entries);
    for (const Entry& entry : entries) {
        const char* name = entry.name.c_str();
        struct stat st {};
        // AT_NO_AUTOMOUNT: looking at an automount point must not mount it.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
            if (errno != ENOENT) clean = false;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) clean = false;
            continue;
        }
        if (st.st_dev != device) {
            clean = false;  // another file system is mounted here: leave it
            continue;
        }
        Fd child(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!child.valid() || ::fstat(child.get(), &opened) != 0 || !sameItem(opened, st)) {
            clean = false;  // unreadable, or swapped since it was looked at
            continue;
        }
        if (mount != 0 && mountOf(child.get()) != mount) {
            clean = false;  // a bind mount: its contents live elsewhere
            continue;
        }
        if (!removeContents(child.get(), device, mount)) {
            clean = false;
            continue;
        }
        if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0) clean = false;
    }
    return clean;
}

}  // namespace

SafeRemove::Outcome SafeRemove::remove(const std::string& path) {
    if (path.empty() || path.front() != '/') return Outcome::NotDeletable;
    if (path.find('\0') != std::string::npos) return Outcome::NotDeletable;

    // A trailing "/" would make the system follow a link that is the item: name it as itself.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed == "/") return Outcome::NotDeletable;
    const std::size_t slash = trimmed.rfind('/');
    const std::string name = trimmed.substr(slash + 1);
    std::size_t parentEnd = slash;
    while (parentEnd > 0 && trimmed[parentEnd - 1] == '/') --parentEnd;
    const std::string parentPath(trimmed, 0, parentEnd == 0 ? 1 : parentEnd);
    if (name == "." || name == "..") return Outcome::NotDeletable;

    Fd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return Outcome::NotDeletable;
    struct stat parentStat {}, item {};
    if (::fstat(parent.get(), &parentStat) != 0) return Outcome::NotDeletable;
    if (::fstatat(parent.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
        return Outcome::NotDeletable;
    if (isProtected(item, trimmed)) return Outcome::NotDeletable;
    if (!mayRemoveFrom(parentPath, parentStat, item)) return Outcome::NotDeletable;

    if (!S_ISDIR(item.st_mode))
        return ::unlinkat(parent.get(), name.c_str(), 0) == 0 ? Outcome::Removed : Outcome::Failed;

    // A folder on another device than its parent is a mount point: its contents are another
    // file system, not part of the item.
    if (item.st_dev != parentStat.st_dev) return Outcome::NotDeletable;
    {
        Fd folder(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!folder.valid() || ::fstat(folder.get(), &opened) != 0 || !sameItem(opened, item)) return Outcome::Failed;
        const std::uint64_t mount = mountOf(folder.get());
        if (mount != mountOf(parent.get())) return Outcome::NotDeletable;
        if (!removeContents(folder.get(), item.st_dev, mount)) return Outcome::Failed;
    }
    return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0 ? Outcome::Removed : Outcome::Failed;
}

}  // namespace platform
