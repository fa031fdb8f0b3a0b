#pragma once

#include <cstddef>

namespace platform {

// Blocks for what a walk makes by the hundred thousand and keeps (a scan's nodes). Each thread
// carves its blocks from a slab of its own, with no lock, no header per block and no heap
// growth shared with the other walk threads; a slab goes back to the system when the last
// block in it is released, from whichever thread. Space a released block took is not reused
// before its slab goes, which suits nodes: a scan's nodes go together.
class BlockArena {
public:
    // A block of at least `bytes`, aligned to 8; throws std::bad_alloc when no memory is left.
    static void* allocate(std::size_t bytes);
    // Gives back a block that allocate() returned.
    static void release(void* block) noexcept;

    static constexpr std::size_t kSlabBytes = std::size_t{1} << 20;
};

}  // namespace platform
