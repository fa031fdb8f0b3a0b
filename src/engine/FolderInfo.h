#pragma once

#include "CheckState.h"
#include "ChildrenInfo.h"
#include "EngineCallbacks.h"
#include "FolderUrl.h"
#include "platform/Icon.h"
#include "platform/ResourceValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using Date = platform::Date;
// The date of an item that has none.
inline constexpr Date kDistantPast = Date::min();

// A colour carried with a node; no view shows it.
enum class NodeColor { White, Black, Plain };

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
};

// A file-tree node: one file or folder found by a scan. Nodes are shared, never copied, so
// a copied category shares its nodes. `url` holds the item's path as raw bytes.
class FolderInfo {
public:
    explicit FolderInfo(FolderInfoInit init);
    static FolderInfoPtr make(FolderInfoInit init = {});

    std::int64_t findex;
    std::string name;
    platform::Icon icon;
    std::int64_t size;
    NodeColor color;
    bool isFolder;
    Date date;
    std::string url;
    bool isPackage;
    std::vector<FolderInfoPtr> children;
    bool hidden;
    CheckState checked;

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
};

}  // namespace engine
