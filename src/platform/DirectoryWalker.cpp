#include "platform/DirectoryWalker.h"

#include "platform/Console.h"
#include "platform/DescriptorBudget.h"
#include "platform/FolderReader.h"
#include "platform/ParallelWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Asks status() only when the listing gave no type. Sockets, pipes and devices found that way stay
// DT_UNKNOWN, as does an item whose statx failed, and all three type questions then answer false.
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
        struct statx sx {};
        statState_ = FolderReader::statAt(dirfd_, name_.data(), FileId::kStatxMask | STATX_MODE, sx) ? 1 : -1;
        if (statState_ == 1) {
            FolderReader::toStat(sx, stat_);
            stamp_ = FileId::of(sx).stamp;
        }
    }
    return statState_ == 1 ? &stat_ : nullptr;
}

FileId WalkEntry::identity() {
    const struct stat* st = status();
    if (!st) return {};
    FileId id = FileId::of(*st);
    id.stamp = stamp_;
    return id;
}

const std::optional<ResourceValues>& WalkEntry::values() {
    if (!valuesBuilt_) {
        valuesBuilt_ = true;
        if (const struct stat* st = status()) values_ = ResourceValues::fromStat(*st, path_);
        if (values_) values_->stamp = stamp_;
    }
    return values_;
}

namespace {

// One folder's entries, read whole before they are visited, so its descriptor can be given
// up while the walk is deeper down. Its path is the start of the walk's one path buffer, so
// a deep walk keeps each name once.
struct Level {
    std::size_t pathLength = 0;
    int fd = -1;
    // True while this level's descriptor is counted in the budget. The root's is not counted.
    bool budgeted = false;
    // Offsets, not pointers, because names may move its storage as it grows.
    std::vector<std::pair<std::uint32_t, unsigned char>> entries;  // name offset, type
    std::string names;                                             // NUL-terminated names
    // Index of the entry to visit next. It outlives a closed descriptor, so a reopened folder
    // resumes from the stored list without being read again.
    std::size_t next = 0;

    const char* name(std::size_t i) const { return names.data() + entries[i].first; }
};

// Errors that changedMeanwhile accepts are dropped without a line.
void report(const std::string& path, int error) {
    if (ParallelWalk::changedMeanwhile(error)) return;
    Console::line(ParallelWalk::unreadableLine(path, error));
}

void readLevel(Level& level, const std::string& path, bool skipHidden) {
    FolderReader reader(level.fd);
    while (const struct dirent64* e = reader.next()) {
        if (skipHidden && e->d_name[0] == '.') continue;
        level.entries.emplace_back(static_cast<std::uint32_t>(level.names.size()), e->d_type);
        level.names.append(e->d_name).push_back('\0');
    }
    if (reader.error() != 0) report(path, reader.error());
}

// Leaves the root's descriptor open, because walk still opens folders relative to it and closes it
// last. Resetting both fields makes a second call harmless: nothing is closed or released twice.
void closeLevel(Level& level, bool isRoot) {
    if (level.fd >= 0 && !isRoot) ::close(level.fd);
    if (level.budgeted) DescriptorBudget::shared().release();
    level.fd = -1;
    level.budgeted = false;
}

}  // namespace

bool DirectoryWalker::walk(const std::string& root, const WalkOptions& options, const Visitor& visit) {
    if (root.empty()) return false;
    const std::string rootPath = withoutTrailingSlashes(root);
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (options.followRootLink ? 0 : O_NOFOLLOW);
    const int rootfd = ::open(rootPath.c_str(), flags);
    if (rootfd < 0) return false;
    FolderReader::Mount mount;
    if (!FolderReader::mountOf(rootfd, "", mount)) {
        ::close(rootfd);
        return false;
    }
    DescriptorBudget& budget = DescriptorBudget::shared();
    budget.refresh();
    const std::size_t prefix = rootPath == "/" ? 1 : rootPath.size() + 1;

    // The path of the deepest level, and of the item the walk is at right after it.
    std::string path = rootPath;
    std::vector<Level> levels(1);
    levels[0].pathLength = path.size();
    levels[0].fd = rootfd;
    readLevel(levels[0], path, options.skipHidden);

    bool stopped = false;
    while (!levels.empty() && !stopped) {
        Level& level = levels.back();
        const bool isRoot = levels.size() == 1;
        if (level.next == level.entries.size()) {
            closeLevel(level, isRoot);
            levels.pop_back();
            continue;
        }
        path.resize(level.pathLength);
        if (level.fd < 0) {
            // Given up for a deeper folder: opened again by its path, through no link, and
            // read on only while it is still on the root's mount.
            budget.acquire();
            level.budgeted = true;
            level.fd = FolderReader::openBelowOn(rootfd, std::string_view(path).substr(prefix), mount);
            if (level.fd < 0) {
                if (errno != EXDEV) report(path, errno);
                closeLevel(level, false);
                levels.pop_back();
                continue;
            }
        }
        const std::size_t i = level.next++;
        const char* name = level.name(i);
        if (path != "/") path.push_back('/');
        path.append(name);

        WalkEntry entry(path, name, static_cast<int>(levels.size()), level.entries[i].second, level.fd);
        // A folder on another file system is neither shown nor entered.
        if (entry.isDirectory() && !FolderReader::onMount(level.fd, name, mount)) continue;
        const WalkAction action = visit(entry);
        if (action == WalkAction::Stop) {
            stopped = true;
            break;
        }
        if (action == WalkAction::SkipDescendants || options.shallow || !entry.isDirectory()) continue;

        // O_NOFOLLOW: if the folder was swapped for a link since it was listed, don't enter it.
        const bool ahead = budget.tryAcquire();
        if (!ahead) budget.acquire();
        const int fd = FolderReader::openChildOn(level.fd, name, mount);
        if (fd < 0) {
            if (errno != EXDEV) report(path, errno);
            budget.release();
            continue;
        }
        if (!ahead && !isRoot) closeLevel(level, false);  // past the budget: one descriptor per walk
        Level child;
        child.pathLength = path.size();
        child.fd = fd;
        child.budgeted = true;
        readLevel(child, path, options.skipHidden);
        levels.push_back(std::move(child));
    }
    for (std::size_t i = levels.size(); i-- > 0;) closeLevel(levels[i], i == 0);
    ::close(rootfd);
    return true;
}

}  // namespace platform
