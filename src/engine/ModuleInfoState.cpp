// The tick-state tree: a file takes its state from its children, a category from its files.
#include "engine/ModuleInfo.h"

namespace engine {

namespace {

// Gives a pointer into the list, or null for an index below zero or past the end. The sign is
// tested before the cast to size_t, which would turn -1 into a huge position.
template <typename T>
T* at(std::vector<T>& list, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

}  // namespace

// Adds up the states, where -1 stands for mixed and, once met, sticks to the end. States 1, 1 and
// 0 sum to 2, neither 0 nor the count of 3, so the parent is mixed; 1, 1 and 1 give 1. An empty
// list counts as unticked.
CheckState ModuleInfo::calculateParentState(const std::vector<FolderInfoPtr>& files) {
    if (files.empty()) return 0;
    CheckState sum = 0;
    for (const FolderInfoPtr& node : files) {
        // A mixed node can't simply be added: -1 and 1 would sum to 0 and read as unticked.
        if (sum == -1 || node->checked == -1)
            sum = -1;
        else
            sum += node->checked;
    }
    if (sum == 0) return 0;
    if (sum == static_cast<CheckState>(files.size())) return 1;
    return -1;
}

// Sets a state at the depth the indices reach, then works upwards. A missing index stops at the
// level above, and -1 means every entry of that level. An index out of range returns before
// anything is changed.
void ModuleInfo::updateState(CheckState state, std::int64_t moduleIndex, std::int64_t categoryIndex,
                             std::optional<std::int64_t> fileIndex, std::optional<std::int64_t> childrenIndex) {
    Module* module = at(modules(), moduleIndex);
    if (!module) return;
    Category* category = at(module->categories, categoryIndex);
    if (!category) return;
    if (!fileIndex) {
        category->state = state;
        return;
    }

    std::vector<FolderInfoPtr>& files = category->files;
    if (*fileIndex == -1) {
        if (!childrenIndex) {
            for (const FolderInfoPtr& file : files) file->checked = state;
        } else if (*childrenIndex == -1) {
            for (const FolderInfoPtr& file : files) {
                for (const FolderInfoPtr& child : file->children) child->checked = state;
                file->checked = state;
            }
        }
    } else {
        FolderInfoPtr* file = at(files, *fileIndex);
        if (!file) return;
        if (!childrenIndex) {
            (*file)->checked = state;
        } else if (*childrenIndex == -1) {
            for (const FolderInfoPtr& child : (*file)->children) child->checked = state;
            // A file without children keeps its state, since the calculation over an empty list
            // would untick it.
            if (!(*file)->children.empty()) (*file)->checked = calculateParentState((*file)->children);
        } else {
            FolderInfoPtr* child = at((*file)->children.vector(), *childrenIndex);
            if (!child) return;
            (*child)->checked = state;
            (*file)->checked = calculateParentState((*file)->children);
        }
    }
    // Comes last because it reads the file states set above.
    category->state = calculateParentState(files);
}

}  // namespace engine
