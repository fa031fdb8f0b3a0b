/*
 * Opens folders without following a link in their last step, tells which mount they lie on, and
 * lists their entries in large blocks with getdents64. The openers return a new descriptor the
 * caller must close, or -1 with errno set; those given a mount use EXDEV for a folder on another
 * one. They try openat2 first where it helps and fall back to plain calls when the kernel lacks
 * it. A reader only borrows its descriptor.
 */
#include "platform/FolderReader.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Buffers are kept per thread for the next reader: no allocation per folder.
thread_local std::vector<std::unique_ptr<char[]>> spareBuffers;

// One component at a time, each opened without following a link.
int openByComponents(int rootfd, std::string_view relative) {
    // rootfd belongs to the caller, so each close below first checks that current has moved on
    // from it.
    int current = rootfd;
    std::string component;
    while (!relative.empty()) {
        std::size_t slash = relative.find('/');
        component.assign(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (component.empty()) continue;
        // ".." could climb out of the root, so both dot names are refused.
        if (component == "." || component == "..") {
            if (current != rootfd) ::close(current);
            errno = EACCES;
            return -1;
        }
        int next = ::openat(current, component.c_str(), kFolderFlags);
        // The close that follows may change errno.
        const int saved = errno;
        if (current != rootfd) ::close(current);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        current = next;
    }
    // A path of slashes only, such as "//", opens nothing; a duplicate still gives the caller a
    // descriptor of its own to close.
    return current == rootfd ? ::fcntl(rootfd, F_DUPFD_CLOEXEC, 0) : current;
}

// A folder just opened, kept while it lies on `mount`: else closed, -1 with errno EXDEV. A
// failed opening passes through with its errno.
int keptOn(int fd, const FolderReader::Mount& mount) {
    // onMount also holds when the mount cannot be read, so such a folder is kept.
    if (fd < 0 || FolderReader::onMount(fd, "", mount)) return fd;
    ::close(fd);
    errno = EXDEV;
    return -1;
}

}  // namespace

int FolderReader::openChild(int dirfd, const char* name) { return ::openat(dirfd, name, kFolderFlags); }

int FolderReader::openBelow(int rootfd, std::string_view relative) {
    // The duplicate shares its read position with rootfd.
    if (relative.empty()) return ::fcntl(rootfd, F_DUPFD_CLOEXEC, 0);
    // Cleared for the whole process on ENOSYS or EPERM; E2BIG and EAGAIN send only the current
    // call to openByComponents.
    static std::atomic<bool> kernelResolves{true};
    // A path of PATH_MAX bytes or more would fail in one call; going by components passes one name
    // at a time.
    if (relative.size() < PATH_MAX && kernelResolves.load(std::memory_order_relaxed)) {
        struct open_how how {};
        how.flags = static_cast<unsigned long long>(kFolderFlags);
        // O_NOFOLLOW covers the last component only; these flags refuse links in the middle too,
        // and any step above rootfd.
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
        std::string path(relative);
        long fd = ::syscall(SYS_openat2, rootfd, path.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // Only a kernel (or filter) without openat2 falls back; a real failure stands.
        if (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EAGAIN) return -1;
        // ENOSYS: an older kernel; EPERM: a sandbox that filters the call.
        if (errno == ENOSYS || errno == EPERM) kernelResolves.store(false, std::memory_order_relaxed);
    }
    return openByComponents(rootfd, relative);
}

bool FolderReader::statAt(int dirfd, const char* name, unsigned mask, struct statx& out) {
    return ::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, mask, &out) == 0;
}

dev_t FolderReader::deviceOf(const struct statx& sx) { return makedev(sx.stx_dev_major, sx.stx_dev_minor); }

// Sets these fields only; the rest of out stays as it was.
void FolderReader::toStat(const struct statx& sx, struct stat& out) {
    out.st_mode = sx.stx_mode;
    out.st_size = static_cast<off_t>(sx.stx_size);
    out.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    out.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
    out.st_dev = deviceOf(sx);
    out.st_ino = sx.stx_ino;
}

bool FolderReader::mountOf(int dirfd, const char* name, Mount& out) {
    struct statx sx {};
    // An empty name means dirfd itself, which statx accepts only with AT_EMPTY_PATH.
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirfd, name, flags, STATX_TYPE | STATX_MNT_ID, &sx) != 0) return false;
    out.device = deviceOf(sx);
    // The kernel marks in stx_mask what it really filled in; an older one may leave the mount id
    // out.
    out.hasId = (sx.stx_mask & STATX_MNT_ID) != 0;
    out.id = out.hasId ? sx.stx_mnt_id : 0;
    return true;
}

bool FolderReader::onMount(int dirfd, const char* name, const Mount& mount) {
    Mount here;
    // A failed lookup counts as on the mount: the walker skips other mounts silently, so the
    // folder goes on to the opening, where an error gets reported.
    return !mountOf(dirfd, name, here) || here == mount;
}

int FolderReader::openChildOn(int dirfd, const char* name, const Mount& mount) {
    static std::atomic<bool> kernelRefuses{true};
    if (kernelRefuses.load(std::memory_order_relaxed)) {
        struct open_how how {};
        how.flags = static_cast<unsigned long long>(kFolderFlags);
        // Crossing a mount fails with EXDEV in the opening itself, with no statx needed. The
        // kernel compares with dirfd's mount, so dirfd must already lie on `mount`.
        how.resolve = RESOLVE_NO_XDEV;
        long fd = ::syscall(SYS_openat2, dirfd, name, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != ENOSYS && errno != EPERM) return -1;
        // ENOSYS: an older kernel; EPERM: a sandbox that filters the call.
        kernelRefuses.store(false, std::memory_order_relaxed);
    }
    return keptOn(openChild(dirfd, name), mount);
}

int FolderReader::openBelowOn(int rootfd, std::string_view relative, const Mount& mount) {
    // Only the folder reached is compared, not those passed on the way.
    return keptOn(openBelow(rootfd, relative), mount);
}

bool FolderReader::onMountOf(const std::string& place, const std::string& path) {
    // With an empty path mountOf would look at the working directory instead.
    if (path.empty()) return false;
    const int fd = ::open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    Mount placeMount, here;
    // Unlike in onMount, a failed lookup here means false. A link at place is followed, one at the
    // end of path is not.
    const bool same = mountOf(fd, "", placeMount) && mountOf(AT_FDCWD, path.c_str(), here) && here == placeMount;
    ::close(fd);
    return same;
}

FolderReader::FolderReader(int fd) : fd_(fd) {
    if (!spareBuffers.empty()) {
        buffer_ = std::move(spareBuffers.back());
        spareBuffers.pop_back();
    } else {
        buffer_ = std::make_unique<char[]>(kBufferSize);
    }
}

FolderReader::~FolderReader() {
    // At most four spares stay per thread; further buffers are freed. Entries from next() point
    // into the buffer, so they must not be used once the reader is gone.
    if (spareBuffers.size() < 4) spareBuffers.push_back(std::move(buffer_));
}

const struct dirent64* FolderReader::next() {
    for (;;) {
        // With 72 bytes read and records of 24, pos_ goes 24, 48, 72, and the next call refills. A
        // refill overwrites earlier entries, so copy a name before calling again.
        if (pos_ >= len_) {
            if (end_) return nullptr;
            ssize_t n = ::getdents64(fd_, buffer_.get(), kBufferSize);
            if (n <= 0) {
                // The end and a failure both stop the reader for good; only error_ tells them
                // apart.
                end_ = true;
                if (n < 0) error_ = errno;
                return nullptr;
            }
            pos_ = 0;
            len_ = static_cast<std::size_t>(n);
        }
        auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.get() + pos_);
        // Stepped before the name test, so that skipping "." or ".." still moves on.
        pos_ += entry->d_reclen;
        const char* name = entry->d_name;
        // Names such as ".a" or "..a" pass.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        return entry;
    }
}

}  // namespace platform
