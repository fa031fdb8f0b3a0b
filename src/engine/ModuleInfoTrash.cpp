// The Trash as the desktop keeps it: a trash folder holds the trashed entries in "files" and,
// for each, a record "NAME.trashinfo" in "info" that says where it came from.
#include "engine/ModuleInfo.h"
#include "platform/DirectoryWalker.h"
#include "platform/FolderReader.h"
#include "platform/MainCallback.h"
#include "platform/PathName.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace engine {

namespace {

constexpr std::string_view kFiles = "/files";
constexpr std::string_view kInfo = "/info";
constexpr std::string_view kRecordSuffix = ".trashinfo";

// The records in T/info whose entry is no longer in T/files: regular files only, as
// themselves, never through a link named "info".
void addOrphanRecords(const std::string& filesFolder, CheckState checked, const Progress& progress,
                      std::vector<FolderInfoPtr>& out, std::int64_t& total) {
    const std::string trash = ModuleInfo::trashFolderOf(filesFolder);
    if (trash.empty()) return;
    const std::string info = trash + std::string(kInfo);
    // Another file system mounted at "info" holds no records of this trash folder.
    if (!platform::FolderReader::onMountOf(trash, info)) return;
    platform::WalkOptions options;
    options.shallow = true;
    options.followRootLink = false;
    platform::DirectoryWalker::walk(info, options, [&](platform::WalkEntry& item) {
        const std::string_view name = item.name();
        if (name.size() <= kRecordSuffix.size() || !name.ends_with(kRecordSuffix) || !item.isRegularFile())
            return platform::WalkAction::Continue;
        const std::string entry = filesFolder + "/" + std::string(name.substr(0, name.size() - kRecordSuffix.size()));
        struct stat st {};
        if (::lstat(entry.c_str(), &st) == 0 || errno != ENOENT) return platform::WalkAction::Continue;
        const std::optional<platform::ResourceValues>& values = item.values();
        if (!values) return platform::WalkAction::Continue;
        FolderInfoInit init = FolderInfo::initFrom(*values, NodeColor::Plain, checked);
        total += init.size;
        platform::MainCallback::post(progress, item.path(), init.size);
        out.push_back(FolderInfo::make(std::move(init)));
        return platform::WalkAction::Continue;
    });
}

}  // namespace

void ModuleInfo::scanTrash(Category& category, const Progress& progress, const ShowPercent& showPercent) {
    scanFolder(category, progress, showPercent);
    std::vector<FolderInfoPtr> records;
    std::int64_t total = 0;
    for (const std::string& place : placesOf(category)) addOrphanRecords(place, category.state, progress, records, total);
    for (FolderInfoPtr& record : records) {
        record->findex = static_cast<std::int64_t>(category.files.size());
        category.files.push_back(std::move(record));
    }
    category.size += total;
}

std::string ModuleInfo::trashFolderOf(const std::string& filesFolder) {
    if (filesFolder.size() <= kFiles.size() || !filesFolder.ends_with(kFiles)) return {};
    return filesFolder.substr(0, filesFolder.size() - kFiles.size());
}

std::optional<std::string> ModuleInfo::trashRecordOf(const std::string& path, const std::string& filesFolder) {
    const std::string trash = trashFolderOf(filesFolder);
    if (trash.empty() || path.size() <= filesFolder.size() + 1 || path.compare(0, filesFolder.size(), filesFolder) != 0 ||
        path[filesFolder.size()] != '/')
        return std::nullopt;
    const std::string name = path.substr(filesFolder.size() + 1);
    if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    return trash + std::string(kInfo) + "/" + name + std::string(kRecordSuffix);
}

}  // namespace engine
