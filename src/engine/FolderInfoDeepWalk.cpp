#include "engine/FolderInfo.h"

#include "platform/Console.h"
#include "platform/DirectoryWalker.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"
#include "platform/ParallelWalk.h"

#include <algorithm>
#include <sys/stat.h>

namespace engine {

namespace {

using platform::DirectoryWalker;
using platform::ResourceValues;
using platform::WalkAction;
using platform::WalkEntry;
using platform::WalkOptions;
using platform::WalkRecord;

// What a walk thread found for one item, for the caller's thread to report in order.
enum RecordFlags : std::uint32_t { kListed = 1, kTopLevel = 2, kConsoleLine = 4 };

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
        values.stamp = 0;
        return true;
    }
    values.isSymbolicLink = S_ISLNK(st->st_mode);
    values.isRegularFile = S_ISREG(st->st_mode);
    values.fileSize = static_cast<std::int64_t>(st->st_size);
    values.modificationDate = platform::dateFromFileTime(st->st_mtim.tv_sec, st->st_mtim.tv_nsec);
    values.device = static_cast<std::uint64_t>(st->st_dev);
    values.inode = static_cast<std::uint64_t>(st->st_ino);
    values.stamp = item.identity().stamp;
    return true;
}

// The node of a listed item. A listed folder's date and identity cost its one stat here.
FolderInfoPtr nodeFor(WalkEntry& item, const ResourceValues& values, CheckState checked) {
    FolderInfoPtr node = FolderInfo::makeFrom(values, NodeColor::Black, checked);
    if (!values.modificationDate) {
        if (const struct stat* st = item.status()) {
            node->date = platform::dateFromFileTime(st->st_mtim.tv_sec, st->st_mtim.tv_nsec);
            node->identity = item.identity();
        }
    }
    return node;
}

}  // namespace

ChildrenInfo FolderInfo::filesFromDirWithFilter(const FolderUrl& folderURL, const Progress& progress,
                                                const ShowPercent& showPercent, const DeepWalkFilter& filter) {
    ChildrenInfo result;
    result.totalSize = filesFromDirWithFilter(folderURL, progress, showPercent, filter,
                                              [&result](const FolderInfoPtr& node) { result.children.push_back(node); });
    return result;
}

std::int64_t FolderInfo::filesFromDirWithFilter(const FolderUrl& folderURL, const Progress& progress,
                                                const ShowPercent& showPercent, const DeepWalkFilter& filter,
                                                const NodeSink& sink) {
    std::optional<std::string> root = platform::FileUrl::toPath(folderURL.url);
    if (!root) return 0;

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

    // On the walk threads: values, filter and node of each item.
    const CheckState checked = folderURL.checked;
    auto visit = [&filter, checked](WalkEntry& item, platform::WalkSink& out) {
        thread_local ResourceValues values;
        // The entry's type spares the stat of a folder the walk only passes through.
        const bool isDirectory = item.isDirectory();
        if (!fillValues(item, isDirectory, values)) {
            WalkRecord line;
            line.item = std::make_shared<std::string>("Error reading file attributes from " +
                                                      platform::FileUrl::fromPath(item.path()));
            line.flags = kConsoleLine;
            out.emit(std::move(line));
            return WalkAction::Continue;
        }
        const FilterType answer = filter ? filter(values) : FilterType::NoSkip;
        const WalkAction action = answer == FilterType::SkipChildren || answer == FilterType::SkipSelfAndChildren
                                      ? WalkAction::SkipDescendants
                                      : WalkAction::Continue;
        WalkRecord record;
        record.level = item.level();
        if (item.level() == 1) record.flags |= kTopLevel;
        if (answer != FilterType::SkipSelf && answer != FilterType::SkipSelfAndChildren) {
            record.flags |= kListed;
            record.value = values.fileSize.value_or(0);
            record.item = nodeFor(item, values, checked);
        }
        if (record.flags != 0) out.emit(std::move(record));
        return action;
    };

    // On this thread, in the order one thread walking alone would meet the items.
    std::int64_t total = 0;
    std::int64_t pending = 0;
    std::int64_t listed = 0;
    auto emit = [&](WalkRecord& record) {
        if (record.flags & kConsoleLine) {
            platform::Console::line(*std::static_pointer_cast<std::string>(record.item));
            return true;
        }
        if (record.flags & kTopLevel) platform::MainCallback::post(showPercent, step);
        if (record.flags & kListed) {
            auto node = std::static_pointer_cast<FolderInfo>(std::move(record.item));
            node->findex = listed++;
            total += record.value;
            pending += record.value;
            // Deep items add their bytes to the next report from a shallower level.
            if (record.level < 5) {
                postProgress(node->url.str(), pending);
                pending = 0;
            }
            if (sink) sink(node);
        }
        return true;
    };
    WalkOptions deep;
    deep.skipHidden = true;  // hidden names are dropped before any stat
    platform::ParallelWalk::ordered(*root, deep, visit, emit);

    if (pending > 0) postProgress(std::string(), pending);
    return total;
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

std::int64_t FolderInfo::fastFolderSizeAtFSRef(const std::string& theFilePath) {
    platform::Console::line(theFilePath);
    struct stat st {};
    const bool exists = ::stat(theFilePath.c_str(), &st) == 0;  // the root may be a link to a folder
    platform::Console::line(exists ? "true" : "false");
    if (!exists || !S_ISDIR(st.st_mode)) return 0;

    // One walk of the whole tree, a folder's lines right before its contents' as a listing of
    // each folder in turn would print them; the folders below are entered only as themselves.
    std::int64_t total = 0;
    DirectoryWalker::walk(theFilePath, {}, [&](WalkEntry& child) {
        if (child.name().find(".DS_Store") != std::string_view::npos) return WalkAction::SkipDescendants;
        // The address is encoded, so every name is sized, blanks and escapes included.
        platform::Console::line(platform::FileUrl::fromPath(child.path()));
        if (child.isDirectory()) {
            platform::Console::line(child.path());
            platform::Console::line("true");
        } else if (const struct stat* s = child.status()) {
            total += static_cast<std::int64_t>(s->st_size);
        }
        return WalkAction::Continue;
    });
    return total;
}

}  // namespace engine
