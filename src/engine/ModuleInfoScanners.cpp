#include "engine/ModuleInfo.h"

#include "engine/FolderInfo.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"
#include "platform/FolderReader.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>

namespace engine {

using platform::PlistValue;

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

FolderInfoPtr copyOf(const FolderInfo& f) {
    return FolderInfo::make({.findex = 0,
                             .name = f.name,
                             .icon = f.icon,
                             .size = f.size,
                             .color = f.color,
                             .isFolder = f.isFolder,
                             .date = f.date,
                             .url = f.url,
                             .isPackage = f.isPackage,
                             .children = f.children,
                             .hidden = f.hidden,
                             .checked = f.checked,
                             .identity = f.identity});
}

// The nodes of one list while a walk still adds to it, in blocks mapped from the system and
// given back one by one as they are moved into the exactly sized list: the scan never holds
// a node's place twice.
class GrowingList {
public:
    GrowingList() = default;
    GrowingList(const GrowingList&) = delete;
    GrowingList& operator=(const GrowingList&) = delete;
    ~GrowingList() {
        for (FolderInfoPtr* block : blocks_) unmap(block, kPerBlock);
    }

    std::size_t size() const { return size_; }

    void push_back(FolderInfoPtr node) {
        if (size_ % kPerBlock == 0) {
            void* block = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED) throw std::bad_alloc();
            blocks_.push_back(static_cast<FolderInfoPtr*>(block));
        }
        new (blocks_.back() + size_ % kPerBlock) FolderInfoPtr(std::move(node));
        ++size_;
    }

    // Moves every node into the list, which is sized exactly.
    void moveInto(std::vector<FolderInfoPtr>& list) {
        list = std::vector<FolderInfoPtr>();
        list.reserve(size_);
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t count = std::min(kPerBlock, size_ - b * kPerBlock);
            for (std::size_t i = 0; i < count; ++i) list.push_back(std::move(blocks_[b][i]));
            unmap(blocks_[b], count);
            blocks_[b] = nullptr;
        }
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    static constexpr std::size_t kPerBlock = kBlockBytes / sizeof(FolderInfoPtr);

    void unmap(FolderInfoPtr* block, std::size_t count) {
        if (!block) return;
        for (std::size_t i = 0; i < count && i < kPerBlock; ++i) block[i].~FolderInfoPtr();
        ::munmap(block, kBlockBytes);
    }

    std::vector<FolderInfoPtr*> blocks_;
    std::size_t size_ = 0;
};

// A folder as itself, not through a link.
bool isPlainFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name read from another program's file is used only as one plain path component.
bool isPlainComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// How an account's value reads in the status text.
std::string describe(const PlistValue& value) {
    if (const std::string* text = value.text()) return *text;
    if (auto i = value.integer()) return std::to_string(*i);
    if (auto b = value.boolean()) return *b ? "1" : "0";
    if (auto r = value.real()) return std::to_string(*r);
    return {};
}

}  // namespace

std::vector<Category> ModuleInfo::scanLargeAndOldFile(std::vector<Category> categories, const Progress& progress,
                                                      const ShowPercent& showPercent) {
    // The catalogue check guarantees four categories; without them there is nothing to fill.
    if (categories.size() < 4) {
        platform::MainCallback::post(showPercent, 1.0f);
        return categories;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        categories[i].files.clear();
        categories[i].size = 0;
    }

    const FolderUrl root(wrappUrl("file://~/"));
    const auto now = std::chrono::system_clock::now();
    const Date yearLimit = now - std::chrono::seconds(ONE_YEAR_SECONDS);
    const Date monthLimit = now - std::chrono::seconds(THIRTY_DAYS_SECONDS);
    const std::string library = FolderInfo::getUserHomeDirectory() + "/Library";

    auto filter = [&](const platform::ResourceValues& values) {
        // No folder the walk entered holds the name, so it can only end in the item's own name:
        // the search costs the name, not the depth.
        const std::size_t tail = values.localizedName.size() + library.size();
        const std::size_t from = values.path.size() > tail ? values.path.size() - tail : 0;
        if (values.path.find(library, from) != std::string::npos) return FilterType::SkipSelfAndChildren;
        // A folder is walked into whatever its name: one named "x.zip" is no archive, and
        // listing it unmeasured would let a clean delete contents nobody saw.
        if (values.isDirectory) return FilterType::SkipSelf;
        if (endsWith(values.path, ".zip")) return FilterType::SkipChildren;
        const std::int64_t size = values.fileSize.value_or(0);
        const Date date = values.modificationDate.value_or(kDistantPast);
        return size > MIN_FILE_SIZE || date < monthLimit ? FilterType::NoSkip : FilterType::SkipSelf;
    };
    // Each kept node goes straight into its lists as the walk hands it over; the lists grow
    // in blocks and are sized exactly at the end.
    GrowingList lists[4];
    auto putInto = [&](std::size_t i, FolderInfoPtr node) {
        node->findex = static_cast<std::int64_t>(lists[i].size());
        categories[i].size += node->size;
        lists[i].push_back(std::move(node));
    };
    FolderInfo::filesFromDirWithFilter(root, progress, showPercent, filter, [&](const FolderInfoPtr& f) {
        bool dated = true;
        if (f->date < yearLimit)
            putInto(2, f);
        else if (f->date < monthLimit)
            putInto(3, f);
        else
            dated = false;
        // The two lists never share a node: each has its own findex. A copy is made only
        // for a node that goes into both.
        const std::size_t sized = f->size > LARGE_FILE_SIZE ? 0 : f->size > MIN_FILE_SIZE ? 1 : 4;
        if (sized < 4) putInto(sized, dated ? copyOf(*f) : f);
    });
    for (std::size_t i = 0; i < 4; ++i) lists[i].moveInto(categories[i].files);
    return categories;
}

void ModuleInfo::scaniTunes(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    FolderInfoPtr root = FolderInfo::folderInfo(category.url, true, progress);
    if (!root) {
        platform::MainCallback::post(showPercent, 1.0f);
        return;
    }
    category.size = root->size;
    category.files.clear();
    const float step = root->children.empty() ? 0.0f : 1.0f / static_cast<float>(root->children.size());
    for (const FolderInfoPtr& backup : root->children) {
        if (!backup->hidden) {
            const std::string infoPath = backup->url + "/Info.plist";
            // A missing or unreadable list reads as one without the keys.
            PlistValue info;
            if (platform::PlistResult read = platform::PropertyList::readFile(infoPath); read.ok())
                info = std::move(read.value);
            std::optional<platform::PlistDate> last = info["Last Backup Date"].date();
            FolderInfoInit init;
            init.findex = static_cast<std::int64_t>(category.files.size());
            init.name = info.textOr("Display Name") + "--" + info.textOr("Product Name");
            init.icon = platform::Icon::named("iTunes");
            init.size = backup->size;
            init.color = NodeColor::Plain;
            init.isFolder = false;
            init.date = last ? *last : kDistantPast;
            init.url = backup->url;
            init.identity = backup->identity;
            category.files.push_back(FolderInfo::make(std::move(init)));
        }
        platform::MainCallback::post(showPercent, step);
    }
}

void ModuleInfo::scanMailAttachments(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    const std::string storeAddress = category.url.url;
    std::optional<std::string> listPath = platform::FileUrl::toPath(storeAddress + "PersistenceInfo.plist");
    const std::optional<std::string> storePath = platform::FileUrl::toPath(storeAddress);
    PlistValue list;
    if (listPath) {
        if (platform::PlistResult read = platform::PropertyList::readFile(*listPath); read.ok())
            list = std::move(read.value);
    }
    const platform::PlistDictionary* keys = list.dictionary();
    const std::string* version = list["LastUsedVersionDirectoryName"].text();
    // An unusable version name leaves nothing to look into, as a missing list does.
    if (!keys || !version || !isPlainComponent(*version)) {
        platform::MainCallback::post(showPercent, 1.0f);
        return;
    }

    category.size = 0;
    category.files.clear();
    const float m = static_cast<float>(keys->size());
    for (const auto& [key, value] : *keys) {
        const platform::PlistDictionary* accounts = value.dictionary();
        if (key.find("AccountDirectories") == std::string::npos || !accounts) {
            platform::MainCallback::post(showPercent, 1.0f / m);
            continue;
        }
        const float share = 1.0f / (static_cast<float>(accounts->size()) * m);
        for (const auto& [account, description] : *accounts) {
            if (!isPlainComponent(account)) {
                platform::MainCallback::post(showPercent, share);
                continue;
            }
            platform::MainCallback::post(progress, "Scanning Mail Attachments From " + describe(description), 0);
            const std::string versionAddress = storeAddress + platform::FileUrl::encodePath(*version);
            const FolderUrl folder(versionAddress + "/" + platform::FileUrl::encodePath(account) + "/");
            std::optional<std::string> versionPath = platform::FileUrl::toPath(versionAddress);
            std::optional<std::string> accountPath = platform::FileUrl::toPath(folder.url);
            if (!versionPath || !accountPath) continue;
            accountPath->pop_back();
            // The store's own folders only: a link placed there is not followed, and another
            // file system mounted there is not entered.
            if (!isPlainFolder(*versionPath) || !isPlainFolder(*accountPath)) continue;
            if (!storePath || !platform::FolderReader::onMountOf(*storePath, *versionPath) ||
                !platform::FolderReader::onMountOf(*storePath, *accountPath))
                continue;

            // "Attachments" is looked for below the account folder, so a store or home path
            // that holds the word does not make every file an attachment.
            const std::size_t base = accountPath->size();
            auto mailFilter = [base](const platform::ResourceValues& values) {
                const bool attachment = values.path.size() > base &&
                                        values.path.find("Attachments", base) != std::string::npos;
                return attachment && !values.isDirectory ? FilterType::NoSkip : FilterType::SkipSelf;
            };
            ShowPercent accountPercent;
            if (showPercent) accountPercent = [showPercent, share](float p) { showPercent(p * share); };
            ChildrenInfo found = FolderInfo::filesFromDirWithFilter(folder, progress, accountPercent, mailFilter);
            category.size += found.totalSize;
            for (const FolderInfoPtr& node : found.children) {
                node->findex = static_cast<std::int64_t>(category.files.size());
                category.files.push_back(node);
            }
        }
    }
}

}  // namespace engine
