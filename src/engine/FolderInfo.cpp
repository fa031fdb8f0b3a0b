/*
 * Turns places and directory items into nodes, and lists and sizes folders one level at a time. A
 * place's address becomes a path, its resource values fill a FolderInfoInit, and placed() puts the
 * finished node and its two texts in one arena block. folderInfoList() works through folderInfo(),
 * which lists a folder with childrenOfDirectory(), which in turn sizes subfolders with
 * getFolderSize(). Reports go out through MainCallback, while the walking stays on the calling
 * thread except in asyncGetFolderSize().
 */
#include "engine/FolderInfo.h"

#include "platform/BlockArena.h"
#include "platform/Console.h"
#include "platform/DirectoryWalker.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"
#include "platform/ParallelWalk.h"
#include "platform/User.h"

#include <cassert>
#include <sys/stat.h>
#include <utility>

namespace engine {

namespace {

// The path of a place's address, as a URL's path reads: without a trailing "/".
std::optional<std::string> pathOf(const std::string& url) {
    std::optional<std::string> path = platform::FileUrl::toPath(url);
    if (path) *path = platform::withoutTrailingSlashes(*path);
    return path;
}

}  // namespace

// Copies name and url as given, so make() empties both first and places the real texts afterwards.
// The index narrows from 64 to 32 bits here.
FolderInfo::FolderInfo(FolderInfoInit init)
    : name(init.name),
      url(init.url),
      size(init.size),
      date(init.date),
      identity(init.identity),
      children(std::move(init.children)),
      findex(static_cast<std::int32_t>(init.findex)),
      icon(init.icon),
      color(init.color),
      checked(init.checked),
      isFolder(init.isFolder),
      isPackage(init.isPackage),
      hidden(init.hidden) {}

static_assert(sizeof(FolderInfo) <= 64, "a node grew: every scan keeps one per listed item");

namespace {

// Bytes asked for after the shared count and node, and where they went: make() sets the
// first and reads the second around its one allocate_shared, on one thread. The allocator
// carries no state, so the shared count holds none of it.
thread_local std::size_t tailBytes = 0;
thread_local char* tailAt = nullptr;

// allocate_shared rebinds this to its own type holding the count and the node together, so n *
// sizeof(T) covers both and the tail starts right behind them.
template <class T>
struct NodeAllocator {
    using value_type = T;
    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 8, "the arena's blocks are aligned to 8");
        // Taking the size resets it to zero, so no later allocation on this thread asks for the
        // same tail again.
        const std::size_t tail = std::exchange(tailBytes, 0);
        char* block = static_cast<char*>(platform::BlockArena::allocate(n * sizeof(T) + tail));
        tailAt = block + n * sizeof(T);
        return reinterpret_cast<T*>(block);
    }
    // The texts lie in the same block and go with it, once the last shared or weak reference is
    // gone.
    void deallocate(T* block, std::size_t) noexcept { platform::BlockArena::release(block); }
    template <class U>
    bool operator==(const NodeAllocator<U>&) const {
        // Without state all copies are equal: a block allocated through one may be released
        // through another.
        return true;
    }
};

// The node of init with name and url, which init itself leaves empty.
FolderInfoPtr placed(FolderInfoInit init, std::string_view name, std::string_view url) {
    // An even size keeps the path that follows the name at an even address.
    const std::size_t nameBytes = platform::CompactString::placedBytes(name);
    assert(tailBytes == 0 && !tailAt);
    tailBytes = nameBytes + platform::CompactString::placedBytes(url);
    FolderInfoPtr node = std::allocate_shared<FolderInfo>(NodeAllocator<FolderInfo>(), std::move(init));
    char* const tail = std::exchange(tailAt, nullptr);
    assert(tail && tailBytes == 0);
    // The views are read only now, after the allocation, so the caller's strings must live until
    // this function returns.
    node->name.place(tail, name);
    node->url.place(tail + nameBytes, url);
    return node;
}

// Everything of an item's node but its texts.
FolderInfoInit initWithoutText(const platform::ResourceValues& values, NodeColor color, CheckState checked) {
    FolderInfoInit init;
    // The defaults "None" and "~/.nonepath" would otherwise be copied into the node before its
    // real texts are placed.
    init.name.clear();
    init.url.clear();
    init.icon = values.effectiveIcon.kind != platform::Icon::Kind::Empty ? values.effectiveIcon
                                                                         : platform::Icon::named("NSFolder");
    // An item without a file size starts at 0; the listing functions overwrite that with the size
    // they work out.
    init.size = values.fileSize.value_or(0);
    init.color = color;
    init.isFolder = values.isDirectory;
    init.date = values.modificationDate.value_or(kDistantPast);
    init.isPackage = values.isPackage;
    init.hidden = values.isHidden;
    init.checked = checked;
    init.identity = values.identity();
    return init;
}

}  // namespace

FolderInfoPtr FolderInfo::make(FolderInfoInit init) {
    // Moved into locals because placed() takes views: views into init would refer to strings that
    // are moved away with it.
    const std::string name = std::move(init.name);
    const std::string url = std::move(init.url);
    init.name.clear();
    init.url.clear();
    return placed(std::move(init), name, url);
}

// For callers that still change fields, such as size or findex, before handing the result to
// make().
FolderInfoInit FolderInfo::initFrom(const platform::ResourceValues& values, NodeColor color, CheckState checked) {
    FolderInfoInit init = initWithoutText(values, color, checked);
    init.name = values.localizedName;
    init.url = values.path;
    return init;
}

FolderInfoPtr FolderInfo::makeFrom(const platform::ResourceValues& values, NodeColor color, CheckState checked) {
    return placed(initWithoutText(values, color, checked), values.localizedName, values.path);
}

const std::vector<std::string>& FolderInfo::keysToRead() {
    // Never destroyed: walks still running while the program exits read it.
    static const std::vector<std::string>& keys = *new const std::vector<std::string>{
        "NSURLLocalizedNameKey",   "NSURLPathKey",           "NSURLFileSizeKey",
        "NSURLCustomIconKey",      "NSURLEffectiveIconKey",  "NSURLTypeIdentifierKey",
        "NSURLContentModificationDateKey", "NSURLIsDirectoryKey", "NSURLIsPackageKey",
        "NSURLIsHiddenKey"};
    return keys;
}

ChildrenInfo FolderInfo::folderInfoList(const std::vector<FolderUrl>& urls, const Progress& progress,
                                        const ShowPercent& showPercent) {
    ChildrenInfo result;
    if (urls.empty()) return result;
    // Four places give steps of 0.25. The empty list has already returned, so this never divides
    // by zero.
    const float step = 1.0f / static_cast<float>(urls.size());
    for (const FolderUrl& entry : urls) {
        FolderInfoPtr node;
        if (entry.type == "Folder" || entry.type == "File") {
            // A "File" entry that names a folder gets a node without children, and the folder is
            // not walked for its size.
            node = folderInfo(entry, entry.type == "Folder", progress);
            if (node) {
                node->findex = static_cast<std::int64_t>(result.children.size());
                result.children.push_back(node);
            }
        } else if (entry.type == "Children") {
            node = folderInfo(entry, true, progress);
            if (node) {
                for (const FolderInfoPtr& child : node->children) {
                    // Replaces the child's index within its own folder by its position in the
                    // combined list: after a place with 3 children, the next one's 0 and 1 become
                    // 3 and 4.
                    child->findex = static_cast<std::int64_t>(result.children.size());
                    result.children.push_back(child);
                }
            }
        }
        // Posted for missing places and unknown types too, so the increments still add up to the
        // whole.
        platform::MainCallback::post(showPercent, step);
        if (node) result.totalSize += node->size;
    }
    return result;
}

// A missing place gives nullptr silently; one that exists but whose values can't be read also
// prints a line.
FolderInfoPtr FolderInfo::folderInfo(const FolderUrl& entry, bool includeChildren, const Progress& progress) {
    std::optional<std::string> path = pathOf(entry.url);
    if (!path) return nullptr;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) return nullptr;  // existence follows links
    std::optional<platform::ResourceValues> values = platform::ResourceValues::read(*path);
    if (!values) {
        platform::Console::line("Error in get attribute of file " + entry.url);
        return nullptr;
    }

    FolderInfoInit init = initFrom(*values, NodeColor::Plain, entry.checked);
    // The node keeps the path the place was asked for by, not the one in the values read.
    init.url = *path;
    if (includeChildren && values->isDirectory) {
        // The children are listed without a progress callback because the folder's total is
        // reported once below; passing it on would count the same bytes twice.
        ChildrenInfo listed = childrenOfDirectory(entry, {});
        init.children = std::move(listed.children);
        init.size = listed.totalSize;
    }
    platform::MainCallback::post(progress, *path, init.size);
    return make(std::move(init));
}

ChildrenInfo FolderInfo::childrenOfDirectory(const FolderUrl& folderURL, const Progress& progress) {
    ChildrenInfo result;
    std::optional<std::string> path = pathOf(folderURL.url);
    if (!path) return result;
    platform::WalkOptions options;
    options.shallow = true;
    platform::DirectoryWalker::walk(*path, options, [&](platform::WalkEntry& item) {
        const std::optional<platform::ResourceValues>& values = item.values();
        if (!values) {
            platform::Console::line("Error reading file attributes");
            return platform::WalkAction::Continue;
        }
        // An item without a file size is sized by a deep walk, which gives 0 unless it is a
        // directory. A 10-byte file beside a subfolder holding 30 bytes makes a total of 40.
        std::int64_t size = values->fileSize ? *values->fileSize : getFolderSize(item.path());
        result.totalSize += size;
        platform::MainCallback::post(progress, item.path(), size);

        FolderInfoInit init = initFrom(*values, NodeColor::Plain, folderURL.checked);
        // Unreadable items returned earlier without taking a number, so the indices run from 0
        // without gaps.
        init.findex = static_cast<std::int64_t>(result.children.size());
        init.size = size;
        result.children.push_back(make(std::move(init)));
        return platform::WalkAction::Continue;
    });
    return result;
}

std::int64_t FolderInfo::getFolderSize(const std::string& path) {
    struct stat st {};
    // stat follows links, so a path that is itself a link to a folder passes this check.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    return platform::ParallelWalk::size(path).bytes;
}

void FolderInfo::asyncGetFolderSize(const std::string& path, std::function<void(std::int64_t)> doneCalculating) {
    // The path is captured by value, since the task may run after the caller's string is gone.
    platform::dispatchGlobal([path, done = platform::MainCallback::keep(std::move(doneCalculating))] {
        // The size is worked out here, on the background task, before post() is entered; only the
        // finished number is handed over.
        platform::MainCallback::post(done, getFolderSize(path));
    });
}

std::string FolderInfo::getUserHomeDirectory() { return platform::User::homeDirectory(); }

}  // namespace engine
