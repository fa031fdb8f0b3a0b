#pragma once

#include "DirectoryWalker.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a walk thread hands over for one item, delivered on the caller's thread in walk order.
struct WalkRecord {
    std::shared_ptr<void> item;  // whatever the visitor made for the item (a node), or null
    std::int64_t value = 0;
    std::int32_t level = 0;
    std::uint32_t flags = 0;     // the visitor's own meaning
};

// The records of the folder being read, in the order of its entries.
class WalkSink {
public:
    virtual void emit(WalkRecord record) = 0;

protected:
    ~WalkSink() = default;
};

// The walk engine: folders are read in parallel on the walk pool (getdents64, statx with the
// fields asked for, folders opened relative to their parent without following links, within
// the process's descriptor budget), so any depth is walked at the usual descriptor limit and
// in memory that grows with the names, not with the depth times the path. A folder on another
// mount than the root's is neither shown to the visitor, entered nor counted. A folder that
// cannot be opened or read is reported on the console and counted, never taken for an empty
// one.
class ParallelWalk {
public:
    struct Result {
        bool opened = false;         // the root could be opened as a folder
        std::size_t unreadable = 0;  // folders below it that could not be opened or read
        std::int64_t bytes = 0;      // for size(): the sum
    };

    // Runs on the walk threads, once per entry, in each folder's order: decides whether the
    // walk goes into a folder, and may emit records for the entry. The entry's descriptor is
    // valid during the call only.
    using Visitor = std::function<WalkAction(WalkEntry& entry, WalkSink& sink)>;
    // Runs on the caller's thread for every record, depth first: each folder's records in the
    // order of its entries, a folder's contents right after the folder's own record, exactly
    // as one thread walking alone would meet them. False stops the walk.
    using Emitter = std::function<bool(WalkRecord& record)>;

    static Result ordered(const std::string& root, const WalkOptions& options, const Visitor& visit,
                          const Emitter& emit);

    // The sum of the sizes of every item below root, hidden ones included; links count as
    // themselves and are never entered. Each thread keeps its own sum.
    static Result size(const std::string& root);

    // The console line for a folder that cannot be opened or read.
    static std::string unreadableLine(const std::string& path, int error);
    // Whether an error opening or reading a folder means it changed since it was listed (gone,
    // or swapped for a link or a file): nothing was left unread, nothing is reported.
    static bool changedMeanwhile(int error);
};

}  // namespace platform
