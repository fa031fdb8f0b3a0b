/*
 * Turns stat results into value records. read() goes through readAt(), which does the one system
 * call and hands its result to fromStat(), where the fields are filled without further file
 * access. Modification times pass through dateFromFileTime(), which clamps before it multiplies.
 */
#include "platform/ResourceValues.h"

#include <fcntl.h>

namespace platform {

Date dateFromFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
    using Ticks = Date::duration;
    constexpr std::int64_t perSecond = std::chrono::duration_cast<Ticks>(std::chrono::seconds(1)).count();
    // One second short of the limit, so that adding a fraction below a second can't overflow: with
    // nanosecond ticks the limit is 9223372036 whole seconds, and this gives 9223372035.
    constexpr std::int64_t maxSeconds = Ticks::max().count() / perSecond - 1;
    constexpr std::int64_t minSeconds = Ticks::min().count() / perSecond + 1;
    if (seconds > maxSeconds) return Date(Ticks::max());
    // The earliest date stays one tick above Date::min(), which means "no date".
    if (seconds < minSeconds) return Date(Ticks::min() + Ticks(1));
    return Date(Ticks(seconds * perSecond + std::chrono::duration_cast<Ticks>(std::chrono::nanoseconds(nanoseconds)).count()));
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
    // The trimmed name decides, so "/a/.cache/" counts as hidden.
    v.isHidden = !v.localizedName.empty() && v.localizedName.front() == '.';
    v.isPackage = false;
    v.effectiveIcon = v.isDirectory ? Icon::folder() : Icon::file();
    v.device = static_cast<std::uint64_t>(st.st_dev);
    v.inode = static_cast<std::uint64_t>(st.st_ino);
    return v;
}

std::optional<ResourceValues> ResourceValues::readAt(int dirfd, const char* name, const std::string& path) {
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return fromStat(st, path);
}

std::optional<ResourceValues> ResourceValues::read(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // AT_FDCWD makes a relative path start from the working directory.
    return readAt(AT_FDCWD, path.c_str(), path);
}

}  // namespace platform
