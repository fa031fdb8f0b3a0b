#include "platform/DirectoryWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void WalkEntry::resolveType() {
    if (type_ != DT_UNKNOWN) return;
    const struct stat* st = status();
    if (!st) return;
    type_ = S_ISDIR(st->st_mode) ? DT_DIR : S_ISLNK(st->st_mode) ? DT_LNK : S_ISREG(st->st_mode) ? DT_REG : DT_UNKNOWN;
}

bool WalkEntry::isDirectory() {
    resolveType();
    return type_ == DT_DIR;
}

bool WalkEntry::isSymbolicLink() {
    resolveType();
    return type_ == DT_LNK;
}

bool WalkEntry::isRegularFile() {
    resolveType();
    return type_ == DT_REG;
}

const struct stat* WalkEntry::status() {
    if (statState_ == 0) {
        // d_name is NUL-terminated, so the view's data is a C string.
        statState_ = ::fstatat(dirfd_, name_.data(), &stat_, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : -1;
    }
    return statState_ == 1 ? &stat_ : nullptr;
}

const std::optional<ResourceValues>& WalkEntry::values() {
    if (!valuesBuilt_) {
        valuesBuilt_ = true;
        if (const struct stat* st = status()) values_ = ResourceValues::fromStat(*st, path_);
    }
    return values_;
}

namespace {

struct Walk {
    const WalkOptions& options;
    const DirectoryWalker::Visitor& visit;
    std::string path;
    bool stopped = false;

    // Takes ownership of fd.
    void level(int fd, int depth) {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        const std::size_t base = path.size();
        while (struct dirent* e = ::readdir(dir)) {
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            if (options.skipHidden && name[0] == '.') continue;

            path.resize(base);
            if (path.empty() || path.back() != '/') path.push_back('/');
            path.append(name);

            WalkEntry entry(path, name, depth, e->d_type, ::dirfd(dir));
            WalkAction action = visit(entry);
            if (action == WalkAction::Stop) {
                stopped = true;
                break;
            }
            if (action == WalkAction::SkipDescendants || options.shallow || !entry.isDirectory()) continue;

            // O_NOFOLLOW: if the folder was swapped for a link since it was listed, don't enter it.
            int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) continue;
            level(child, depth + 1);
            if (stopped) break;
        }
        path.resize(base);
        ::closedir(dir);
    }
};

}  // namespace

bool DirectoryWalker::walk(const std::string& root, const WalkOptions& options, const Visitor& visit) {
    if (root.empty()) return false;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (options.followRootLink ? 0 : O_NOFOLLOW);
    int fd = ::open(root.c_str(), flags);
    if (fd < 0) return false;
    Walk walk{options, visit, root};
    while (walk.path.size() > 1 && walk.path.back() == '/') walk.path.pop_back();
    walk.level(fd, 1);
    return true;
}

}  // namespace platform
