// Deletion of one item, on the clean's background task.
#include "engine/FolderInfo.h"

#include "platform/Console.h"
#include "platform/SafeRemove.h"

namespace engine {

// Makes a remover for this one call and hands on a default identity and an empty root; callers
// that hold their own remover use the other overload.
bool FolderInfo::deleteFile(const std::string& path) {
    platform::SafeRemove remover;
    return deleteFile(path, platform::FileId{}, std::string(), remover);
}

// Returns true only for Removed. NotDeletable is also printed to the console, while Failed returns
// false without a line here.
bool FolderInfo::deleteFile(const std::string& path, const platform::FileId& identity, const std::string& root,
                            platform::SafeRemove& remover) {
    switch (remover.removeItem(path, identity, root)) {
    case platform::SafeRemove::Outcome::Removed:
        return true;
    case platform::SafeRemove::Outcome::NotDeletable:
        platform::Console::line(path + "  is not deletable!");
        return false;
    case platform::SafeRemove::Outcome::Failed:
        break;
    }
    return false;
}

}  // namespace engine
