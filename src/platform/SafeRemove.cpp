#include "platform/SafeRemove.h"

#include "platform/FolderReader.h"
#include "platform/PathName.h"
#include "platform/User.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Open folders one removal holds at most, however deep the tree; deeper ones are found
// again through "..".
constexpr std::size_t kOpenWindow = 16;

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
bool sameItem(const struct stat& a, const FileId& id) { return FileId::of(a).sameItem(id); }

// What the item of an open folder, or the open item itself (an empty name), shows now: its
// identity with the stamp, and the stat fields the removal looks at.
bool lookAt(int dirFd, const char* name, struct stat& st, FileId& seen) {
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, name, flags, FileId::kStatxMask | STATX_MODE | STATX_UID, &sx) != 0) return false;
    st = {};
    FolderReader::toStat(sx, st);
    st.st_uid = sx.stx_uid;
    seen = FileId::of(sx);
    return true;
}

// The mount an open folder lies on; 0 when the kernel does not say. A bind mount of the same
// file system keeps the device number, so only the mount tells it from a plain folder.
std::uint64_t mountOf(int fd) {
    FolderReader::Mount mount;
    return FolderReader::mountOf(fd, "", mount) ? mount.id : 0;
}

// Whether the effective user may remove an entry of the open folder: write and search
// permission on it, and, for a sticky folder, owning the folder or the entry.
bool mayWriteFolder(int folderFd) { return ::faccessat(folderFd, ".", W_OK | X_OK, AT_EACCESS) == 0; }
bool stickyAllows(const struct stat& folder, const struct stat& item) {
    if (!(folder.st_mode & S_ISVTX)) return true;
    uid_t me = ::geteuid();
    return me == 0 || me == folder.st_uid || me == item.st_uid;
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

// One folder on the way down: its descriptor (closed for the shallower ones when the window
// is full), its identity, and what is left to remove in it.
struct Frame {
    Fd fd;
    std::string name;  // in its parent
    struct stat st {};
    std::vector<Entry> entries;
    std::size_t next = 0;
    bool clean = true;
};

// Removes everything inside the open folder `top`; true when nothing was left. Never enters
// a link, and never a folder on another device than `device` or on another mount than
// `mount`. Works down the tree with an explicit stack, so depth costs neither stack nor more
// than kOpenWindow descriptors.
bool removeContents(Fd top, const struct stat& topStat, dev_t device, std::uint64_t mount) {
    std::vector<Frame> stack;
    stack.push_back(Frame{std::move(top), {}, topStat, {}, 0, true});
    if (!listFolder(stack.back().fd.get(), stack.back().entries)) stack.back().clean = false;
    std::size_t firstOpen = 0;  // frames below it have given up their descriptor

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.entries.size()) {
            const Entry& entry = frame.entries[frame.next++];
            const char* name = entry.name.c_str();
            const int dirFd = frame.fd.get();
            // The entry's type spares the stat of a file; a folder in its place makes the
            // unlink fail and is then looked at as a folder.
            if (entry.type != DT_DIR && entry.type != DT_UNKNOWN) {
                if (::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT) continue;
                if (errno != EISDIR && errno != EPERM) {
                    frame.clean = false;
                    continue;
                }
            }
            struct stat st {};
            // AT_NO_AUTOMOUNT: looking at an automount point must not mount it.
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
                if (errno != ENOENT) frame.clean = false;
                continue;
            }
            if (!S_ISDIR(st.st_mode)) {
                if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) frame.clean = false;
                continue;
            }
            if (st.st_dev != device) {
                frame.clean = false;  // another file system is mounted here: leave it
                continue;
            }
            Fd child(::openat(dirFd, name, kFolderFlags));
            struct stat opened {};
            if (!child.valid() || ::fstat(child.get(), &opened) != 0 || !sameItem(opened, st)) {
                frame.clean = false;  // unreadable, or swapped since it was looked at
                continue;
            }
            if (mount != 0 && mountOf(child.get()) != mount) {
                frame.clean = false;  // a bind mount: its contents live elsewhere
                continue;
            }
            Frame next{std::move(child), entry.name, opened, {}, 0, true};
            if (!listFolder(next.fd.get(), next.entries)) next.clean = false;
            stack.push_back(std::move(next));
            if (stack.size() - firstOpen > kOpenWindow) stack[firstOpen++].fd.reset();
            continue;
        }

        // The folder is done: go back up and remove it from its parent.
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) return done.clean;
        const std::size_t parentIndex = stack.size() - 1;
        Frame& parent = stack[parentIndex];
        if (parentIndex < firstOpen) {
            // Found again from below, and only if it is still the folder we came down from.
            Fd up(::openat(done.fd.get(), "..", kFolderFlags));
            struct stat st {};
            if (!up.valid() || ::fstat(up.get(), &st) != 0 || !sameItem(st, parent.st)) return false;
            parent.fd = std::move(up);
            firstOpen = parentIndex;
        }
        if (!done.clean || ::unlinkat(parent.fd.get(), done.name.c_str(), AT_REMOVEDIR) != 0) parent.clean = false;
    }
    return false;
}

// Adds the identities of a path and of every folder above it, by the name given and by the
// folders the name resolves to.
void addWithAncestors(const std::string& path, std::vector<FileId>& out) {
    if (path.empty() || path.front() != '/') return;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) out.push_back(FileId::of(st));
    for (std::string p = path;;) {
        if (::stat(p.c_str(), &st) == 0) out.push_back(FileId::of(st));
        std::size_t slash = p.rfind('/');
        if (slash == std::string::npos || p == "/") break;
        p = slash == 0 ? std::string("/") : p.substr(0, slash);
    }
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved(real);
        std::free(real);
        if (resolved != path) addWithAncestors(resolved, out);
    }
}

}  // namespace

SafeRemove::SafeRemove() {
    struct stat st {};
    if (::stat("/", &st) == 0) protected_.push_back(FileId::of(st));
    for (std::string home : {User::homeDirectory(), User::databaseHomeDirectory()}) {
        home = withoutTrailingSlashes(std::move(home));
        if (home.empty() || std::find(homes_.begin(), homes_.end(), home) != homes_.end()) continue;
        homes_.push_back(home);
        addWithAncestors(home, protected_);
    }
}

SafeRemove::~SafeRemove() {
    if (cachedFd_ >= 0) ::close(cachedFd_);
}

bool SafeRemove::isProtected(const struct stat& item, const std::string& path) const {
    if (std::find(homes_.begin(), homes_.end(), path) != homes_.end()) return true;
    return std::any_of(protected_.begin(), protected_.end(), [&](const FileId& id) { return sameItem(item, id); });
}

// The open folder of the next item, reached from root; -1 when it cannot be reached without
// following a link below root. Kept for the next item of the same folder.
int SafeRemove::parentFolder(const std::string& root, const std::string& parentPath) {
    if (cachedFd_ >= 0 && cachedRoot_ == root && cachedParent_ == parentPath) return cachedFd_;
    if (cachedFd_ >= 0) ::close(cachedFd_);
    cachedFd_ = -1;
    Fd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.valid()) return -1;
    std::string relative = parentPath.substr(root.size());
    relative.erase(0, relative.find_first_not_of('/'));
    Fd folder(FolderReader::openBelow(rootFd.get(), relative));
    if (!folder.valid() || ::fstat(folder.get(), &cachedStat_) != 0) return -1;
    cachedWritable_ = mayWriteFolder(folder.get());
    cachedRoot_ = root;
    cachedParent_ = parentPath;
    cachedFd_ = folder.release();
    return cachedFd_;
}

SafeRemove::Outcome SafeRemove::removeItem(const std::string& path, const FileId& identity, const std::string& root) {
    if (path.empty() || path.front() != '/') return Outcome::NotDeletable;
    if (path.find('\0') != std::string::npos) return Outcome::NotDeletable;

    // A trailing "/" would make the system follow a link that is the item: name it as itself.
    const std::string trimmed = withoutTrailingSlashes(path);
    if (trimmed == "/") return Outcome::NotDeletable;
    const std::size_t slash = trimmed.rfind('/');
    const std::string name = trimmed.substr(slash + 1);
    std::size_t parentEnd = slash;
    while (parentEnd > 0 && trimmed[parentEnd - 1] == '/') --parentEnd;
    const std::string parentPath(trimmed, 0, parentEnd == 0 ? 1 : parentEnd);
    if (name == "." || name == "..") return Outcome::NotDeletable;

    // The root must be the item's folder or a folder above it, as a whole component.
    std::string base = root.empty() ? parentPath : withoutTrailingSlashes(root);
    if (base.empty() || base.front() != '/') return Outcome::NotDeletable;
    if (base != "/" && (parentPath.compare(0, base.size(), base) != 0 ||
                        (parentPath.size() > base.size() && parentPath[base.size()] != '/')))
        return Outcome::NotDeletable;

    const int parent = parentFolder(base, parentPath);
    if (parent < 0) return Outcome::NotDeletable;
    const struct stat parentStat = cachedStat_;
    struct stat item {};
    FileId seen;
    if (!lookAt(parent, name.c_str(), item, seen)) return Outcome::NotDeletable;
    // Something else took the name since the scan, or the file changed since: not the item
    // the user saw. A new file may well get the freed inode number of the old one.
    if (identity.known() && !identity.matches(seen)) return Outcome::NotDeletable;
    if (isProtected(item, trimmed)) return Outcome::NotDeletable;
    if (!cachedWritable_ || !stickyAllows(parentStat, item)) return Outcome::NotDeletable;

    if (!S_ISDIR(item.st_mode))
        return ::unlinkat(parent, name.c_str(), 0) == 0 ? Outcome::Removed : Outcome::Failed;

    // A folder on another device than its parent is a mount point: its contents are another
    // file system, not part of the item.
    if (item.st_dev != parentStat.st_dev) return Outcome::NotDeletable;
    {
        Fd folder(::openat(parent, name.c_str(), kFolderFlags));
        struct stat opened {};
        FileId openedId;
        if (!folder.valid() || !lookAt(folder.get(), "", opened, openedId) || !sameItem(opened, item))
            return Outcome::Failed;
        // Checked again on the folder now open: it is what gets emptied.
        if (identity.known() && !identity.matches(openedId)) return Outcome::NotDeletable;
        const std::uint64_t mount = mountOf(folder.get());
        if (mount != mountOf(parent)) return Outcome::NotDeletable;
        if (!removeContents(std::move(folder), opened, item.st_dev, mount)) return Outcome::Failed;
    }
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? Outcome::Removed : Outcome::Failed;
}

SafeRemove::Outcome SafeRemove::remove(const std::string& path) {
    SafeRemove remover;
    return remover.removeItem(path, FileId{}, std::string());
}

}  // namespace platform
