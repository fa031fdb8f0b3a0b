#include "engine/ModuleInfo.h"

#include "engine/FolderInfo.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"
#include "platform/PropertyList.h"

#include <chrono>
#include <string_view>
#include <sys/stat.h>

namespace engine {

using platform::PlistValue;

namespace {

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Sets the node's position and adds it to the category.
void put(Category& category, const FolderInfoPtr& node) {
    node->findex = static_cast<std::int64_t>(category.files.size());
    category.files.push_back(node);
    category.size += node->size;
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
        if (values.path.find(library) != std::string::npos) return FilterType::SkipSelfAndChildren;
        // A folder is walked into whatever its name: one named "x.zip" is no archive, and
        // listing it unmeasured would let a clean delete contents nobody saw.
        if (values.isDirectory) return FilterType::SkipSelf;
        if (endsWith(values.path, ".zip")) return FilterType::SkipChildren;
        const std::int64_t size = values.fileSize.value_or(0);
        const Date date = values.modificationDate.value_or(kDistantPast);
        return size > MIN_FILE_SIZE || date < monthLimit ? FilterType::NoSkip : FilterType::SkipSelf;
    };
    ChildrenInfo kept = FolderInfo::filesFromDirWithFilter(root, progress, showPercent, filter);

    for (const FolderInfoPtr& f : kept.children) {
        bool dated = true;
        if (f->date < yearLimit)
            put(categories[2], f);
        else if (f->date < monthLimit)
            put(categories[3], f);
        else
            dated = false;
        // The two lists never share a node: each has its own findex.
        FolderInfoPtr g = dated ? copyOf(*f) : f;
        if (g->size > LARGE_FILE_SIZE)
            put(categories[0], g);
        else if (g->size > MIN_FILE_SIZE)
            put(categories[1], g);
    }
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
            // The store's own folders only: a link placed there is not followed.
            if (!isPlainFolder(*versionPath) || !isPlainFolder(*accountPath)) continue;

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
