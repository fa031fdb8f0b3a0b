/*
 * Turns what stat and statx report about an item into a ResourceValues and a compact FileId.
 * read() goes through readAt(), which makes one statx call, converts the answer to a struct stat
 * for fromStat(), then adds the stamp that only the statx path computes. Stamps depend on a random
 * key drawn once per run, so they compare only within one run.
 */
#include "platform/ResourceValues.h"

#include "platform/FolderReader.h"

#include <fcntl.h>
#include <random>
#include <sys/sysmacros.h>

namespace platform {

Date dateFromFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
    using Ticks = Date::duration;
    constexpr std::int64_t perSecond = std::chrono::duration_cast<Ticks>(std::chrono::seconds(1)).count();
    // The second of margin at both ends leaves room for the nanoseconds added below, so neither
    // the product nor the sum overflows. With nanosecond ticks the limit is 9223372035.
    constexpr std::int64_t maxSeconds = Ticks::max().count() / perSecond - 1;
    constexpr std::int64_t minSeconds = Ticks::min().count() / perSecond + 1;
    if (seconds > maxSeconds) return Date(Ticks::max());
    // The earliest date stays one tick above Date::min(), which means "no date".
    if (seconds < minSeconds) return Date(Ticks::min() + Ticks(1));
    // Nanoseconds count forward even before 1970: -1 s with 500000000 ns is half a second before
    // the epoch.
    return Date(Ticks(seconds * perSecond + std::chrono::duration_cast<Ticks>(std::chrono::nanoseconds(nanoseconds)).count()));
}

namespace {

// A key drawn once per run: nobody can pick an item's times to give another's stamp.
std::uint64_t stampKey() {
    static const std::uint64_t key = [] {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    }();
    return key;
}

void mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 31;
}

}  // namespace

std::uint32_t FileId::packDevice(std::uint64_t device) {
    const auto dev = static_cast<dev_t>(device);
    const std::uint64_t ma = major(dev), mi = minor(dev);
    // Major in the top 12 bits, minor in the low 20: device 8:1 gives 8388609.
    if (ma < (1u << 12) && mi < (1u << 20)) return static_cast<std::uint32_t>(ma << 20 | mi);
    // Beyond what the kernel hands out; folded, never zero.
    return static_cast<std::uint32_t>(device ^ (device >> 32)) | 1u;
}

FileId FileId::of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_ino), packDevice(static_cast<std::uint64_t>(st.st_dev)), 0};
}

FileId FileId::of(const struct statx& sx) {
    const unsigned type = sx.stx_mode & S_IFMT;
    std::uint64_t h = stampKey();
    mix(h, type);
    // A folder's size and modification time change as entries come and go, so they stay out of its
    // stamp.
    if (type != S_IFDIR) {
        mix(h, sx.stx_size);
        mix(h, static_cast<std::uint64_t>(sx.stx_mtime.tv_sec));
        mix(h, sx.stx_mtime.tv_nsec);
    }
    // Mixed in only when the filesystem reported a birth time; otherwise the fields hold nothing
    // usable.
    if (sx.stx_mask & STATX_BTIME) {
        mix(h, static_cast<std::uint64_t>(sx.stx_btime.tv_sec));
        mix(h, sx.stx_btime.tv_nsec);
    }
    const auto stamp = static_cast<std::uint32_t>(h ^ (h >> 32));
    // Zero is kept for "no stamp", which the struct stat overload returns.
    return {sx.stx_ino, packDevice(FolderReader::deviceOf(sx)), stamp != 0 ? stamp : 1u};
}

ResourceValues ResourceValues::fromStat(const struct stat& st, std::string path) {
    ResourceValues v;
    // Must come before the move below, which empties path.
    v.localizedName = lastPathComponent(path);
    v.path = std::move(path);
    v.isDirectory = S_ISDIR(st.st_mode);
    v.isSymbolicLink = S_ISLNK(st.st_mode);
    v.isRegularFile = S_ISREG(st.st_mode);
    if (!v.isDirectory) v.fileSize = static_cast<std::int64_t>(st.st_size);
    v.modificationDate = dateFromFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    v.isHidden = !v.localizedName.empty() && v.localizedName.front() == '.';
    v.isPackage = false;
    v.effectiveIcon = v.isDirectory ? Icon::folder() : Icon::file();
    v.device = static_cast<std::uint64_t>(st.st_dev);
    v.inode = static_cast<std::uint64_t>(st.st_ino);
    return v;
}

// Only name, relative to dirfd, is looked up; path is merely recorded, so the caller must make
// both mean the same item.
std::optional<ResourceValues> ResourceValues::readAt(int dirfd, const char* name, const std::string& path) {
    struct statx sx {};
    // As lstat: an automount point is looked at, not mounted.
    if (::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, FileId::kStatxMask | STATX_MODE, &sx) != 0)
        return std::nullopt;
    struct stat st {};
    FolderReader::toStat(sx, st);
    ResourceValues values = fromStat(st, path);
    values.stamp = FileId::of(sx).stamp;
    return values;
}

std::optional<ResourceValues> ResourceValues::read(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return readAt(AT_FDCWD, path.c_str(), path);
}

}  // namespace platform
