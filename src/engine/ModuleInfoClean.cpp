// The clean: deletes the ticked items of one module on a background task and takes the
// deleted nodes out of the catalogue on the main queue.
#include "engine/ModuleInfo.h"
#include "platform/Console.h"
#include "platform/FileUrl.h"
#include "platform/FolderReader.h"
#include "platform/MainCallback.h"
#include "platform/PathName.h"
#include "platform/ResourceValues.h"
#include "platform/SafeRemove.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace engine {

namespace {

// What the task reads of the nodes, copied on the main thread so the task never reads a
// field that the main thread may change meanwhile (a node's url, identity and kind are set
// when it is made and never change). `gone` marks a node the task has taken out of the
// catalogue, so the task knows the catalogue's lists as they will be.
struct ChildEntry {
    FolderInfoPtr node;
    CheckState checked;
    std::int64_t size;
    bool gone = false;
};

struct FileEntry {
    FolderInfoPtr node;
    CheckState checked;
    std::int64_t size;
    std::size_t firstChild;  // into CategorySnapshot::children
    std::size_t childCount;
    bool gone = false;
};

struct CategorySnapshot {
    std::string type;
    CheckState state;
    std::vector<std::string> places;  // the paths it was scanned from (for a Trash, its trash folders too)
    std::vector<FileEntry> files;
    std::vector<ChildEntry> children;
};

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using PathSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// Paths of deleted items; an item at or below a deleted folder is gone too.
class GonePaths {
public:
    void add(const std::string& path, bool folder) {
        items_.insert(path);
        if (folder) folders_.insert(path);
    }
    bool empty() const { return items_.empty(); }
    bool covers(std::string_view path) const {
        if (items_.empty()) return false;
        if (items_.find(path) != items_.end()) return true;
        // Each folder above the path: depth lookups, and none when no folder went.
        while (!folders_.empty()) {
            std::size_t slash = path.rfind('/');
            if (slash == std::string_view::npos || slash == 0) break;
            path = path.substr(0, slash);
            if (folders_.find(path) != folders_.end()) return true;
        }
        return false;
    }

private:
    PathSet items_;
    PathSet folders_;
};

// What one category's update takes out of one list of the catalogue, in list order.
struct ListRemoval {
    std::size_t category;
    std::vector<const FolderInfo*> files;
    // Children of files that stay: each file with its children to take out.
    std::vector<std::pair<const FolderInfo*, std::vector<const FolderInfo*>>> children;
};

std::int64_t sizeOf(const std::vector<FolderInfoPtr>& nodes) {
    std::int64_t total = 0;
    for (const FolderInfoPtr& n : nodes) total += n->size;
    return total;
}

void renumber(std::vector<FolderInfoPtr>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->findex = static_cast<std::int64_t>(i);
}

// Renumbers from `from` on and sums the sizes in the same pass: a large list's nodes are
// visited once.
std::int64_t renumberAndSum(std::vector<FolderInfoPtr>& nodes, std::size_t from = 0) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        FolderInfo& node = *nodes[i];
        if (i >= from) node.findex = static_cast<std::int64_t>(i);
        total += node.size;
    }
    return total;
}

// The nodes a catalogue update takes out; they are freed on a background task, since freeing
// many nodes would block the main thread.
using Removed = std::vector<FolderInfoPtr>;

// Takes the given nodes, in list order, out of a list in one pass; `first` becomes the position
// from which the list must be renumbered (its size when nothing went). False when a node was
// not found in order: the list changed since.
bool removeInOrder(std::vector<FolderInfoPtr>& nodes, const std::vector<const FolderInfo*>& gone, Removed& removed,
                   std::size_t& first) {
    first = nodes.size();
    if (gone.empty()) return true;
    std::size_t next = 0, kept = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (next < gone.size() && nodes[i].get() == gone[next]) {
            ++next;
            if (first == nodes.size()) first = kept;
            removed.push_back(std::move(nodes[i]));
            continue;
        }
        if (kept != i) nodes[kept] = std::move(nodes[i]);
        ++kept;
    }
    nodes.resize(kept);
    first = std::min(first, nodes.size());
    return next == gone.size();
}

// Removes the nodes whose items are gone, by path, and renumbers the rest; a list that lost
// nothing keeps its numbers. True when something went. For lists that a scan replaced while
// the clean ran.
bool removeGone(std::vector<FolderInfoPtr>& nodes, const GonePaths& deleted, Removed& removed) {
    std::size_t before = nodes.size();
    std::erase_if(nodes, [&](FolderInfoPtr& n) {
        if (!deleted.covers(n->url)) return false;
        removed.push_back(n);
        return true;
    });
    if (nodes.size() == before) return false;
    renumber(nodes);
    return true;
}

bool removeGoneFromCategory(Category& category, const GonePaths& deleted, Removed& removed) {
    bool changed = removeGone(category.files, deleted, removed);
    for (const FolderInfoPtr& file : category.files) {
        if (removeGone(file->children, deleted, removed)) {
            file->size = sizeOf(file->children);
            changed = true;
        }
    }
    return changed;
}

// Applies one category's removals, by path when the lists are no longer the ones the clean
// saw; returns the position from which its files must be renumbered.
std::size_t applyRemoval(Category& category, const ListRemoval& removal, const GonePaths& deleted,
                         Removed& removed) {
    std::size_t first = 0;
    bool inOrder = removeInOrder(category.files, removal.files, removed, first);
    // The folders that lose children, found in one pass: they come in list order too.
    std::size_t next = 0;
    for (const FolderInfoPtr& file : category.files) {
        if (next == removal.children.size()) break;
        if (file.get() != removal.children[next].first) continue;
        std::size_t from = 0;
        inOrder = removeInOrder(file->children, removal.children[next].second, removed, from) && inOrder;
        file->size = renumberAndSum(file->children, from);
        ++next;
    }
    if (!inOrder || next != removal.children.size()) {
        removeGoneFromCategory(category, deleted, removed);
        return 0;
    }
    return first;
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

bool isBelow(std::string_view path, std::string_view folder) {
    if (folder == "/") return path.size() > 1 && path.front() == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The folder a node's item was found below: the deepest place of its category that holds
// it, the item's own folder when the item is a place itself; else the home folder, else "/"
// (then no link at all is followed on the way).
std::string rootFor(const std::string& path, const std::vector<std::string>& places, const std::string& home) {
    const std::string* best = nullptr;
    bool isPlace = false;
    for (const std::string& place : places) {
        if (place == path) isPlace = true;
        else if (isBelow(path, place) && (!best || place.size() > best->size())) best = &place;
    }
    if (best) return *best;
    if (isPlace) return std::string();
    if (!home.empty() && isBelow(path, home)) return home;
    return "/";
}

// After a category's deletions: marks every node of the module that they took away and
// lists, per category, the nodes the catalogue must lose, in list order.
std::vector<ListRemoval> planRemoval(std::vector<CategorySnapshot>& module, const GonePaths& batch) {
    std::vector<ListRemoval> plan;
    for (std::size_t k = 0; k < module.size(); ++k) {
        CategorySnapshot& category = module[k];
        ListRemoval removal{k, {}, {}};
        for (FileEntry& file : category.files) {
            if (file.gone) continue;
            if (batch.covers(file.node->url)) {
                file.gone = true;
                removal.files.push_back(file.node.get());
                continue;
            }
            std::vector<const FolderInfo*> children;
            for (std::size_t j = file.firstChild; j < file.firstChild + file.childCount; ++j) {
                ChildEntry& child = category.children[j];
                if (child.gone || !batch.covers(child.node->url)) continue;
                child.gone = true;
                children.push_back(child.node.get());
            }
            if (!children.empty()) removal.children.emplace_back(file.node.get(), std::move(children));
        }
        if (!removal.files.empty() || !removal.children.empty()) plan.push_back(std::move(removal));
    }
    return plan;
}

// Hands the task's reports and catalogue updates to the main queue a batch at a time, in
// order: a clean of many small files would otherwise spend more time waking the main thread
// than deleting. A batch goes out when it is full or a few milliseconds old, so the window
// still sees the clean go on.
class Outbox {
public:
    void add(std::function<void()> block) {
        pending_.push_back(std::move(block));
        if (pending_.size() >= kMost || std::chrono::steady_clock::now() - since_ >= kLongest) flush();
    }
    void flush() {
        since_ = std::chrono::steady_clock::now();
        if (pending_.empty()) return;
        platform::dispatchMain([blocks = std::exchange(pending_, {})]() mutable {
            for (std::function<void()>& block : blocks) {
                block();
                block = nullptr;
            }
        });
    }

private:
    static constexpr std::size_t kMost = 256;
    static constexpr std::chrono::milliseconds kLongest{5};
    std::vector<std::function<void()>> pending_;
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

}  // namespace

std::vector<std::string> ModuleInfo::placesOf(const Category& category) {
    std::vector<std::string> places;
    auto add = [&places](const FolderUrl& entry) {
        if (std::optional<std::string> path = platform::FileUrl::toPath(entry.url))
            places.push_back(platform::withoutTrailingSlashes(std::move(*path)));
    };
    add(category.url);
    for (const FolderUrl& entry : category.urls) add(entry);
    return places;
}

void ModuleInfo::cleanModule(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done) {
    progress = platform::MainCallback::keep(std::move(progress));
    showPercent = platform::MainCallback::keep(std::move(showPercent));
    done = platform::MainCallback::keep(std::move(done));

    auto snapshot = std::make_shared<std::vector<CategorySnapshot>>();
    if (Module* module = moduleAt(moduleIndex)) {
        snapshot->reserve(module->categories.size());
        for (const Category& category : module->categories) {
            CategorySnapshot cs{category.type, category.state, placesOf(category), {}, {}};
            // A Trash's records are reached from their trash folder: those listed on their own
            // as those that go with an entry.
            if (category.type == "Trash") {
                const std::size_t filesFolders = cs.places.size();
                for (std::size_t p = 0; p < filesFolders; ++p)
                    if (std::string trash = trashFolderOf(cs.places[p]); !trash.empty()) cs.places.push_back(trash);
            }
            cs.files.reserve(category.files.size());
            for (const FolderInfoPtr& file : category.files) {
                cs.files.push_back({file, file->checked, file->size, cs.children.size(), file->children.size()});
                for (const FolderInfoPtr& child : file->children)
                    cs.children.push_back({child, child->checked, child->size});
            }
            snapshot->push_back(std::move(cs));
        }
    }

    platform::dispatchGlobal([moduleIndex, snapshot, progress, showPercent, done] {
        using platform::MainCallback;
        platform::SafeRemove remover;
        const std::string home = FolderInfo::getUserHomeDirectory();
        // Every item deleted so far, and those of the category being cleaned.
        GonePaths deleted;
        GonePaths batch;
        Outbox outbox;
        // A trashed entry's record goes with it: the same rules, reached from its trash
        // folder, and only while it is a plain file.
        auto removeRecord = [&](const std::string& path, const std::vector<std::string>& places) {
            for (const std::string& place : places) {
                std::optional<std::string> record = ModuleInfo::trashRecordOf(path, place);
                if (!record) continue;
                const std::string trash = ModuleInfo::trashFolderOf(place);
                // Not a record of this trash folder on another file system mounted at "info".
                if (!platform::FolderReader::onMountOf(trash, trash + "/info")) return;
                std::optional<platform::ResourceValues> values = platform::ResourceValues::read(*record);
                if (!values || !values->isRegularFile) return;
                if (!FolderInfo::deleteFile(*record, values->identity(), trash, remover)) return;
                deleted.add(*record, false);
                batch.add(*record, false);
                return;
            }
        };
        auto remove = [&](const FolderInfoPtr& node, const CategorySnapshot& category) {
            const std::string& path = node->url;
            if (deleted.covers(path)) return false;  // went with an item deleted before
            // A node that stands for no single item found by a scan is not deleted.
            if (!node->identity.known()) {
                platform::Console::line(path + "  is not deletable!");
                return false;
            }
            if (!FolderInfo::deleteFile(path, node->identity, rootFor(path, category.places, home), remover))
                return false;
            const bool folder = node->isFolder || node->isPackage;
            deleted.add(path, folder);
            batch.add(path, folder);
            if (category.type == "Trash") removeRecord(path, category.places);
            return true;
        };
        auto fractionAt = [](std::size_t c, std::size_t i, std::size_t n, std::size_t C) {
            return (static_cast<float>(c) + static_cast<float>(i + 1) / static_cast<float>(n)) / static_cast<float>(C);
        };

        std::vector<CategorySnapshot>& module = *snapshot;
        const std::size_t C = module.size();
        for (std::size_t c = 0; c < C; ++c) {
            CategorySnapshot& category = module[c];
            if (category.type == "Localization") {
                platform::SystemLog::line("Localization clean is not support in current version");
                continue;
            }
            if (category.state == 0) continue;
            const std::size_t n = category.files.size();
            std::size_t goneBefore = 0;  // files of this list already taken out of the catalogue
            for (std::size_t i = 0; i < n; ++i) {
                FileEntry& file = category.files[i];
                const float fraction = fractionAt(c, i, n, C);
                if (file.gone) {
                    ++goneBefore;
                } else if (file.checked == 1) {
                    if (remove(file.node, category)) {
                        // The report and the file's percent in one block: a clean of many small
                        // files would otherwise spend its time handing blocks over.
                        outbox.add([progress, showPercent, node = file.node, size = file.size, fraction] {
                            if (progress) progress(node->url, size);
                            if (showPercent) showPercent(fraction);
                        });
                        continue;
                    }
                } else if (file.checked == -1) {
                    std::vector<const FolderInfo*> children;
                    for (std::size_t j = file.firstChild; j < file.firstChild + file.childCount; ++j) {
                        ChildEntry& child = category.children[j];
                        if (child.checked != 1 || child.gone) continue;
                        if (!remove(child.node, category)) continue;
                        child.gone = true;
                        children.push_back(child.node.get());
                        if (progress) outbox.add([progress, node = child.node, size = child.size] { progress(node->url, size); });
                    }
                    outbox.add([moduleIndex, c, at = i - goneBefore, node = file.node,
                                            gone = std::move(children)] {
                        Category* current = categoryAt(moduleIndex, c);
                        if (!current) return;
                        // Found where the clean expects it, else by identity: a scan may have
                        // replaced the list meanwhile.
                        FolderInfo* f = nullptr;
                        if (at < current->files.size() && current->files[at] == node) {
                            f = node.get();
                        } else {
                            for (const FolderInfoPtr& candidate : current->files)
                                if (candidate == node) f = node.get();
                        }
                        if (!f) return;
                        Removed removed;
                        std::size_t first = 0;
                        if (!removeInOrder(f->children, gone, removed, first)) {
                            std::unordered_set<const FolderInfo*> set(gone.begin(), gone.end());
                            std::erase_if(f->children.vector(), [&](FolderInfoPtr& x) {
                                if (!set.count(x.get())) return false;
                                removed.push_back(x);
                                return true;
                            });
                        }
                        f->size = renumberAndSum(f->children);
                        if (!removed.empty()) platform::releaseInBackground(std::move(removed));
                    });
                }
                if (showPercent) outbox.add([showPercent, fraction] { showPercent(fraction); });
            }
            std::vector<ListRemoval> plan = planRemoval(module, batch);
            outbox.add([moduleIndex, c, plan = std::move(plan),
                                    gone = std::make_shared<GonePaths>(std::exchange(batch, GonePaths()))]() mutable {
                Module* current = moduleAt(moduleIndex);
                if (!current) return;
                Removed removed;
                for (const ListRemoval& removal : plan) {
                    if (removal.category >= current->categories.size()) continue;
                    Category& category = current->categories[removal.category];
                    const std::size_t first = applyRemoval(category, removal, *gone, removed);
                    if (removal.category != c) category.size = renumberAndSum(category.files, first);
                }
                if (Category* cleaned = categoryAt(moduleIndex, c)) cleaned->size = renumberAndSum(cleaned->files);
                // The removed nodes and the clean's own lists of a large category are freed
                // on a background task too.
                platform::releaseInBackground(std::make_tuple(std::move(removed), std::move(plan), std::move(gone)));
            });
        }
        if (done) outbox.add(done);
        outbox.flush();
    });
}

}  // namespace engine
