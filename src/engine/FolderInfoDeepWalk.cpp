#include "engine/FolderInfo.h"

#include "platform/Console.h"
#include "platform/DirectoryWalker.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"

#include <algorithm>
#include <sys/stat.h>

namespace engine {

namespace {

using platform::DirectoryWalker;
using platform::ResourceValues;
using platform::WalkAction;
using platform::WalkEntry;
using platform::WalkOptions;

platform::Date dateFromStat(const struct stat& st) {
    return platform::Date(std::chrono::duration_cast<platform::Date::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// Refills one reused record for the item the walk is at, so the walk allocates nothing per
// item it merely passes. A folder is described from its directory entry; its date is read
// only when a stat was needed anyway (a file system that gives no entry types).
bool fillValues(WalkEntry& item, bool isDirectory, ResourceValues& values) {
    const struct stat* st = nullptr;
    if (!isDirectory) {
        st = item.status();
        if (!st) return false;
    }
    values.path.assign(item.path());
    values.localizedName.assign(item.name());
    values.isDirectory = isDirectory;
    values.isHidden = item.isHidden();
    values.isPackage = false;
    values.fileSize.reset();
    values.modificationDate.reset();
    values.effectiveIcon = isDirectory ? platform::Icon::folder() : platform::Icon::file();
    if (isDirectory) {
        values.isSymbolicLink = false;
        values.isRegularFile = false;
        values.device = 0;
        values.inode = 0;
        return true;
    }
    values.isSymbolicLink = S_ISLNK(st->st_mode);
    values.isRegularFile = S_ISREG(st->st_mode);
    values.fileSize = static_cast<std::int64_t>(st->st_size);
    values.modificationDate = dateFromStat(*st);
    values.device = static_cast<std::uint64_t>(st->st_dev);
    values.inode = static_cast<std::uint64_t>(st->st_ino);
    return true;
}

// The node of a listed item. A listed folder's date costs its one stat here.
FolderInfoPtr nodeFor(WalkEntry& item, const ResourceValues& values, std::int64_t findex, CheckState checked) {
    FolderInfoInit init;
    init.findex = findex;
    init.name = values.localizedName;
    init.icon = values.effectiveIcon.kind != platform::Icon::Kind::Empty ? values.effectiveIcon
                                                                         : platform::Icon::named("NSFolder");
    init.size = values.fileSize.value_or(0);
    init.color = NodeColor::Black;
    init.isFolder = values.isDirectory;
    init.identity = values.identity();
    if (values.modificationDate) {
        init.date = *values.modificationDate;
    } else if (const struct stat* st = item.status()) {
        init.date = dateFromStat(*st);
        init.identity = {static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino)};
    }
    init.url = values.path;
    init.isPackage = values.isPackage;
    init.hidden = values.isHidden;
    init.checked = checked;
    return FolderInfo::make(std::move(init));
}

}  // namespace

ChildrenInfo FolderInfo::filesFromDirWithFilter(const FolderUrl& folderURL, const Progress& progress,
                                                const ShowPercent& showPercent, const DeepWalkFilter& filter) {
    ChildrenInfo result;
    std::optional<std::string> root = platform::FileUrl::toPath(folderURL.url);
    if (!root) return result;

    // The percent step comes from a shallow listing made before the walk.
    std::size_t count = 0;
    WalkOptions shallow;
    shallow.shallow = true;
    shallow.skipHidden = true;
    if (!DirectoryWalker::walk(*root, shallow, [&count](WalkEntry&) {
            ++count;
            return WalkAction::Continue;
        }))
        count = 1;
    const float step = 1.0f / static_cast<float>(std::max<std::size_t>(count, 1));

    auto postProgress = [&progress](std::string path, std::int64_t bytes) {
        platform::MainCallback::post(progress, std::move(path), bytes);
    };

    std::int64_t pending = 0;
    ResourceValues values;
    WalkOptions deep;
    deep.skipHidden = true;  // hidden names are dropped before any stat
    DirectoryWalker::walk(*root, deep, [&](WalkEntry& item) {
        // The entry's type spares the stat of a folder the walk only passes through.
        const bool isDirectory = item.isDirectory();
        if (!fillValues(item, isDirectory, values)) {
            platform::Console::line("Error reading file attributes from " + platform::FileUrl::fromPath(item.path()));
            return WalkAction::Continue;
        }
        if (item.level() == 1) platform::MainCallback::post(showPercent, step);

        const FilterType answer = filter ? filter(values) : FilterType::NoSkip;
        const WalkAction action = answer == FilterType::SkipChildren || answer == FilterType::SkipSelfAndChildren
                                      ? WalkAction::SkipDescendants
                                      : WalkAction::Continue;
        if (answer == FilterType::SkipSelf || answer == FilterType::SkipSelfAndChildren) return action;

        const std::int64_t size = values.fileSize.value_or(0);
        result.totalSize += size;
        pending += size;
        // Deep items add their bytes to the next report from a shallower level.
        if (item.level() < 5) {
            postProgress(values.path, pending);
            pending = 0;
        }
        result.children.push_back(
            nodeFor(item, values, static_cast<std::int64_t>(result.children.size()), folderURL.checked));
        return action;
    });

    if (pending > 0) postProgress(std::string(), pending);
    return result;
}

std::map<std::string, std::int64_t> FolderInfo::getFolderUsageWithFilter(const std::string& path,
                                                                        const UsageFilter& filter) {
    std::map<std::string, std::int64_t> usage;
    WalkOptions options;
    options.shallow = true;
    options.skipHidden = true;
    DirectoryWalker::walk(path, options, [&](WalkEntry& child) {
        if (filter && filter(child.path())) return WalkAction::Continue;
        // A link to a folder is no folder of this one: it is not sized.
        if (child.isDirectory()) usage[child.path()] = getFolderSize(child.path());
        return WalkAction::Continue;
    });
    return usage;
}

void FolderInfo::asyncGetFolderUsageWithFilter(
    const std::string& path, UsageFilter filter,
    std::function<void(std::map<std::string, std::int64_t>)> doneCalculating) {
    platform::dispatchGlobal([path, filter = platform::MainCallback::keep(std::move(filter)),
                              done = platform::MainCallback::keep(std::move(doneCalculating))] {
        platform::MainCallback::post(done, getFolderUsageWithFilter(path, filter));
    });
}

namespace {

// The root may be a link to a folder; the folders below it are entered only as themselves.
std::int64_t sizeByListing(const std::string& path, bool followLink) {
    platform::Console::line(path);
    struct stat st {};
    const bool exists = (followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
    platform::Console::line(exists ? "true" : "false");
    if (!exists || !S_ISDIR(st.st_mode)) return 0;

    std::int64_t total = 0;
    WalkOptions options;
    options.shallow = true;
    options.followRootLink = followLink;
    DirectoryWalker::walk(path, options, [&](WalkEntry& child) {
        if (child.name().find(".DS_Store") != std::string_view::npos) return WalkAction::Continue;
        // The address is encoded, so every name is sized, blanks and escapes included.
        platform::Console::line(platform::FileUrl::fromPath(child.path()));
        if (child.isDirectory()) {
            total += sizeByListing(child.path(), false);
        } else if (const struct stat* s = child.status()) {
            total += static_cast<std::int64_t>(s->st_size);
        }
        return WalkAction::Continue;
    });
    return total;
}

}  // namespace

std::int64_t FolderInfo::fastFolderSizeAtFSRef(const std::string& theFilePath) {
    return sizeByListing(theFilePath, true);
}

}  // namespace engine
