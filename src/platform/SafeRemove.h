#pragma once

#include <string>

namespace platform {

// Permanent removal of one item that never acts outside it. Everything below the item is
// removed relative to open directory descriptors, so a folder swapped for a link while the
// removal runs is not followed; a symbolic link is removed as itself, whether it is the item
// or lies inside it; a file system mounted inside a folder, a bind mount too, is not entered
// and stays.
class SafeRemove {
public:
    enum class Outcome {
        Removed,       // the item is gone
        NotDeletable,  // nothing was touched: refused, missing, or not ours to delete
        Failed,        // removal ran but left something in place
    };

    // path is an absolute raw byte path. Refused: the empty text, a relative path, one whose
    // last component is "." or "..", "/" and the home folder (also under another name or
    // through a link), an item on another file system or mount than its folder (a mount point), and
    // an item whose folder the effective user may not change.
    static Outcome remove(const std::string& path);
};

}  // namespace platform
