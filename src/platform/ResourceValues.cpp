#include "platform/ResourceValues.h"

#include <fcntl.h>

namespace platform {

std::string lastPathComponent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return path.substr(0, end);
    if (end == 1) return "/";
    return path.substr(slash + 1, end - slash - 1);
}

ResourceValues ResourceValues::fromStat(const struct stat& st, std::string path) {
    ResourceValues v;
    v.localizedName = lastPathComponent(path);
    v.path = std::move(path);
    v.isDirectory = S_ISDIR(st.st_mode);
    v.isSymbolicLink = S_ISLNK(st.st_mode);
    v.isRegularFile = S_ISREG(st.st_mode);
    if (!v.isDirectory) v.fileSize = static_cast<std::int64_t>(st.st_size);
    v.modificationDate = Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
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
    return readAt(AT_FDCWD, path.c_str(), path);
}

}  // namespace platform
