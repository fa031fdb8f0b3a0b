#pragma once

#include "CheckState.h"
#include "ChildrenInfo.h"
#include "EngineCallbacks.h"
#include "FilterType.h"
#include "FolderUrl.h"
#include "NodeChildren.h"
#include "platform/CompactString.h"
#include "platform/Icon.h"
#include "platform/ResourceValues.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SafeRemove;
}

namespace engine {

using Date = platform::Date;
// The date of an item that has none.
inline constexpr Date kDistantPast = Date::min();

// A colour carried with a node; no view shows it.
enum class NodeColor : std::uint8_t { White, Black, Plain };

class FolderInfo;
using FolderInfoPtr = std::shared_ptr<FolderInfo>;

// The node's initial values; every field may be left out.
struct FolderInfoInit {
    std::int64_t findex = 0;
    std::string name = "None";
    platform::Icon icon{};
    std::int64_t size = 0;
    NodeColor color = NodeColor::White;
    bool isFolder = false;
    Date date = kDistantPast;
    std::string url = "~/.nonepath";
    bool isPackage = false;
    std::vector<FolderInfoPtr> children{};
    bool hidden = false;
    CheckState checked = 0;
    platform::FileId identity{};
};

// A file-tree node: one file or folder found by a scan. Nodes are shared, never copied, so
// a copied category shares its nodes. `url` holds the item's path as raw bytes. A scan of a
// home folder keeps hundreds of thousands of them, so the node is small: the name and path in
// one pointer each, children only where there are some, the icon as a two-byte value.
class FolderInfo {
public:
    explicit FolderInfo(FolderInfoInit init);
    static FolderInfoPtr make(FolderInfoInit init = {});
    // The initial values of the node of an item, from the item's resource values: the one
    // place every walk builds its nodes from.
    static FolderInfoInit initFrom(const platform::ResourceValues& values, NodeColor color, CheckState checked);
    // make(initFrom(...)) without copying the name and path on the way.
    static FolderInfoPtr makeFrom(const platform::ResourceValues& values, NodeColor color, CheckState checked);

    // Wide fields first, so the small ones share the last word: 64 bytes. make() puts the
    // node, its shared count, its name and its path in one block of the walking thread's
    // slab. The flags are bit-fields: read and assign them, don't take their address.
    platform::CompactString name;
    platform::CompactString url;
    std::int64_t size;
    Date date;
    // Which item the scan found and what it saw of it (FileId's device, inode and stamp), so
    // a clean acts on that item, unchanged, and no other that took its path since; zero when
    // the node stands for no single item.
    platform::FileId identity;
    NodeChildren children;
    std::int32_t findex;
    platform::Icon icon;
    NodeColor color;
    CheckState checked : 2;  // -1, 0 or 1
    bool isFolder : 1;
    bool isPackage : 1;
    bool hidden : 1;

    // The resource keys every walk reads for an item, in order.
    static const std::vector<std::string>& keysToRead();

    // --- Listing and sizing walks. They run on the caller's thread and post every report
    // to the main queue. Places are FolderUrl records; other paths are raw byte paths.

    // The nodes and byte total of a list of places, by each entry's type; one percent
    // increment of 1/count per entry.
    static ChildrenInfo folderInfoList(const std::vector<FolderUrl>& urls, const Progress& progress,
                                       const ShowPercent& showPercent);
    // One node for a place, with its immediate children for a folder when includeChildren
    // is set; nullptr when the place is missing or unreadable.
    static FolderInfoPtr folderInfo(const FolderUrl& entry, bool includeChildren = true,
                                    const Progress& progress = {});
    // The immediate children of a folder, each sized (folders by a deep walk).
    static ChildrenInfo childrenOfDirectory(const FolderUrl& folderURL, const Progress& progress);
    // Deep size of a folder: every item below it, hidden ones included; 0 for a plain file
    // or a missing path. Links below the folder count as themselves.
    static std::int64_t getFolderSize(const std::string& path);
    // getFolderSize on a background task; the count is handed to the main queue.
    static void asyncGetFolderSize(const std::string& path, std::function<void(std::int64_t)> doneCalculating);
    // The real home folder, without a trailing "/".
    static std::string getUserHomeDirectory();

    // --- Filtered deep walk and deletion.

    // Decides for one item whether the deep walk lists it and whether it goes into it. A
    // folder's values come from its directory entry alone (path, name, directory flag, no
    // size or date), so folders the walk merely passes through cost no stat. The filter runs
    // on the walk threads, several items at once: it must only read what it shares.
    using DeepWalkFilter = std::function<FilterType(const platform::ResourceValues& values)>;
    // Takes each listed node of a deep walk, in walk order, on the caller's thread.
    using NodeSink = std::function<void(const FolderInfoPtr& node)>;
    // Deep walk of a place: hidden items are neither shown to the filter nor entered, links
    // are items of their own and never entered. Returns the listed items as a flat list of
    // nodes without children and their byte total. One percent increment of 1/count per
    // top-level item (count from a shallow listing before the walk); listed items at levels
    // 1 to 4 report their path with the bytes pending since the last report, deeper ones
    // wait, and whatever is left goes out last with the empty path.
    static ChildrenInfo filesFromDirWithFilter(const FolderUrl& folderURL, const Progress& progress,
                                               const ShowPercent& showPercent, const DeepWalkFilter& filter);
    // The same walk handing each listed node to a sink instead of a list; returns the total.
    static std::int64_t filesFromDirWithFilter(const FolderUrl& folderURL, const Progress& progress,
                                               const ShowPercent& showPercent, const DeepWalkFilter& filter,
                                               const NodeSink& sink);
    // Permanent removal of the item at path (a raw byte path), a folder with everything in
    // it. Prints the path and "  is not deletable!" and returns false when the item is
    // missing, may not be deleted, or is "/", the home folder, or an empty or relative path.
    // Links are removed as themselves; a file system mounted inside a folder is left in
    // place and makes the result false. True only when the item is gone.
    static bool deleteFile(const std::string& path);
    // The same for the item a scan found: removed only while the item at path is still the
    // one with `identity` and, where it carries a stamp, unchanged since, reached from `root`
    // (the place it was found below) without following a link below the root. `remover`
    // keeps what the removals of one clean share.
    static bool deleteFile(const std::string& path, const platform::FileId& identity, const std::string& root,
                           platform::SafeRemove& remover);

    // Deep sizes of the immediate, non-hidden subfolders of a folder for which the filter
    // (given the child's path) answers false; links and plain files get no entry.
    using UsageFilter = std::function<bool(const std::string& childPath)>;
    static std::map<std::string, std::int64_t> getFolderUsageWithFilter(const std::string& path,
                                                                       const UsageFilter& filter);
    // getFolderUsageWithFilter on a background task; the result is handed to the main queue.
    static void asyncGetFolderUsageWithFilter(const std::string& path, UsageFilter filter,
                                              std::function<void(std::map<std::string, std::int64_t>)> doneCalculating);
    // Deep size of a folder by recursive listing, printing the path, whether it exists and
    // the address of every item it sizes; names holding ".DS_Store" are passed over.
    static std::int64_t fastFolderSizeAtFSRef(const std::string& theFilePath);
};

}  // namespace engine
