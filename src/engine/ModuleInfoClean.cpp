// The clean: deletes the ticked items of one module on a background task and takes the
// deleted nodes out of the catalogue on the main queue.
#include "engine/ModuleInfo.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"

#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace engine {

namespace {

// The values the task reads, copied on the main thread so the task never touches a node
// that the main thread may change meanwhile. `node` only identifies the node later.
struct ChildSnapshot {
    FolderInfoPtr node;
    CheckState checked;
    std::string url;
    std::int64_t size;
};

struct FileSnapshot {
    FolderInfoPtr node;
    CheckState checked;
    std::string url;
    std::int64_t size;
    std::vector<ChildSnapshot> children;
};

struct CategorySnapshot {
    std::string type;
    CheckState state;
    std::vector<FileSnapshot> files;
};

// Paths of deleted items; an item at or below one of them is gone too.
class GonePaths {
public:
    void add(const std::string& path) { paths_.insert(path); }
    bool empty() const { return paths_.empty(); }
    bool covers(std::string_view path) const {
        // The path itself, then each folder above it: depth lookups, not one per deleted item.
        while (!paths_.empty() && !path.empty()) {
            if (paths_.find(path) != paths_.end()) return true;
            std::size_t slash = path.rfind('/');
            if (slash == std::string_view::npos || slash == 0) break;
            path = path.substr(0, slash);
        }
        return false;
    }

private:
    std::set<std::string, std::less<>> paths_;
};

std::int64_t sizeOf(const std::vector<FolderInfoPtr>& nodes) {
    std::int64_t total = 0;
    for (const FolderInfoPtr& n : nodes) total += n->size;
    return total;
}

void renumber(std::vector<FolderInfoPtr>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->findex = static_cast<std::int64_t>(i);
}

// Removes the nodes whose items are gone and renumbers the rest; a list that lost nothing
// keeps its numbers. True when something went.
bool removeGone(std::vector<FolderInfoPtr>& nodes, const GonePaths& deleted) {
    std::size_t before = nodes.size();
    std::erase_if(nodes, [&](const FolderInfoPtr& n) { return deleted.covers(n->url); });
    if (nodes.size() == before) return false;
    renumber(nodes);
    return true;
}

// Takes every node of the module whose item is gone out of the catalogue: the same file may
// stand in several categories (the large-and-old-files module lists a copy by size) or under
// several places.
void purgeModule(Module& module, const GonePaths& deleted) {
    if (deleted.empty()) return;
    for (Category& category : module.categories) {
        bool changed = removeGone(category.files, deleted);
        for (const FolderInfoPtr& file : category.files) {
            if (removeGone(file->children, deleted)) {
                file->size = sizeOf(file->children);
                changed = true;
            }
        }
        if (changed) category.size = sizeOf(category.files);
    }
}

Module* moduleAt(std::int64_t index) {
    std::vector<Module>& catalogue = ModuleInfo::modules();
    if (index < 0 || index >= static_cast<std::int64_t>(catalogue.size())) return nullptr;
    return &catalogue[static_cast<std::size_t>(index)];
}

Category* categoryAt(std::int64_t moduleIndex, std::size_t c) {
    Module* module = moduleAt(moduleIndex);
    return module && c < module->categories.size() ? &module->categories[c] : nullptr;
}

}  // namespace

void ModuleInfo::cleanModule(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done) {
    auto snapshot = std::make_shared<std::vector<CategorySnapshot>>();
    if (Module* module = moduleAt(moduleIndex)) {
        for (const Category& category : module->categories) {
            CategorySnapshot cs{category.type, category.state, {}};
            for (const FolderInfoPtr& file : category.files) {
                FileSnapshot fs{file, file->checked, file->url, file->size, {}};
                for (const FolderInfoPtr& child : file->children)
                    fs.children.push_back({child, child->checked, child->url, child->size});
                cs.files.push_back(std::move(fs));
            }
            snapshot->push_back(std::move(cs));
        }
    }

    platform::dispatchGlobal([moduleIndex, snapshot, progress, showPercent, done] {
        auto post = [](std::function<void()> block) { platform::dispatchMain(std::move(block)); };
        auto report = [&](const std::string& path, std::int64_t size) {
            if (progress) post([progress, path, size] { progress(path, size); });
        };
        // Every item deleted so far, and those not yet taken out of the catalogue.
        GonePaths deleted;
        auto unpurged = std::make_shared<GonePaths>();
        auto remove = [&](const std::string& path, std::int64_t size, GonePaths* also) {
            if (deleted.covers(path)) return;  // went with an item deleted before
            if (!FolderInfo::deleteFile(path)) return;
            deleted.add(path);
            unpurged->add(path);
            if (also) also->add(path);
            report(path, size);
        };

        const std::size_t C = snapshot->size();
        for (std::size_t c = 0; c < C; ++c) {
            const CategorySnapshot& category = (*snapshot)[c];
            if (category.type == "Localization") {
                platform::SystemLog::line("Localization clean is not support in current version");
                continue;
            }
            if (category.state == 0) continue;
            const std::size_t n = category.files.size();
            for (std::size_t i = 0; i < n; ++i) {
                const FileSnapshot& file = category.files[i];
                if (file.checked == 1) {
                    remove(file.url, file.size, nullptr);
                } else if (file.checked == -1) {
                    GonePaths children;
                    for (const ChildSnapshot& child : file.children)
                        if (child.checked == 1) remove(child.url, child.size, &children);
                    post([moduleIndex, c, node = file.node, gone = std::move(children)] {
                        Category* current = categoryAt(moduleIndex, c);
                        if (!current) return;
                        // Found by identity: a scan may have replaced the list meanwhile.
                        for (const FolderInfoPtr& f : current->files) {
                            if (f != node) continue;
                            removeGone(f->children, gone);
                            renumber(f->children);
                            f->size = sizeOf(f->children);
                        }
                    });
                }
                float fraction = (static_cast<float>(c) + static_cast<float>(i + 1) / static_cast<float>(n)) /
                                 static_cast<float>(C);
                if (showPercent) post([showPercent, fraction] { showPercent(fraction); });
            }
            post([moduleIndex, c, gone = std::exchange(unpurged, std::make_shared<GonePaths>())] {
                Module* module = moduleAt(moduleIndex);
                if (!module) return;
                purgeModule(*module, *gone);
                if (Category* current = categoryAt(moduleIndex, c)) {
                    renumber(current->files);
                    current->size = sizeOf(current->files);
                }
            });
        }
        if (done) post([done] { done(); });
    });
}

}  // namespace engine
