#include "platform/BlockArena.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

// Under AddressSanitizer the blocks come from the ordinary heap, so it still sees a node used
// after it went or never released.
#if defined(__SANITIZE_ADDRESS__)
#define DUSTPAN_ARENA_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUSTPAN_ARENA_ON_HEAP 1
#endif
#endif

namespace platform {

namespace {

// At the start of every slab, which is aligned to its size, so a block finds it by masking
// its own address. A block larger than a slab gets a slab of its own, whose first bytes the
// block starts in just the same.
struct alignas(16) Slab {
    std::atomic<std::size_t> live;  // blocks not yet released, plus one while a thread carves it
    std::size_t mapped;             // bytes mapped
};

constexpr std::size_t kHeader = sizeof(Slab);

Slab* mapSlab(std::size_t bytes) {
    // Mapped with room to spare, then trimmed to an aligned span.
    const std::size_t span = bytes + BlockArena::kSlabBytes;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (first + BlockArena::kSlabBytes - 1) & ~(BlockArena::kSlabBytes - 1);
    if (start > first) ::munmap(mapped, start - first);
    const std::uintptr_t end = start + bytes;
    if (first + span > end) ::munmap(reinterpret_cast<void*>(end), first + span - end);
    auto* slab = new (reinterpret_cast<void*>(start)) Slab{};
    slab->live.store(1, std::memory_order_relaxed);
    slab->mapped = bytes;
    return slab;
}

void drop(Slab* slab) noexcept {
    if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) ::munmap(slab, slab->mapped);
}

// The slab this thread carves from; handed back when the thread ends.
struct Carving {
    Slab* slab = nullptr;
    std::size_t used = 0;
    ~Carving() {
        if (slab) drop(slab);
        slab = nullptr;  // a block asked for later on this thread starts a slab of its own
    }
};

thread_local Carving carving;

}  // namespace

void* BlockArena::allocate(std::size_t bytes) {
    if (bytes > SIZE_MAX - 2 * kSlabBytes) throw std::bad_alloc();
#ifdef DUSTPAN_ARENA_ON_HEAP
    if (void* block = std::malloc(bytes ? bytes : 1)) return block;
    throw std::bad_alloc();
#endif
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > kSlabBytes - kHeader) {
        const std::size_t whole = (bytes + kHeader + kSlabBytes - 1) & ~(kSlabBytes - 1);
        return reinterpret_cast<char*>(mapSlab(whole)) + kHeader;
    }
    Carving& c = carving;
    if (!c.slab || c.used + bytes > kSlabBytes) {
        Slab* fresh = mapSlab(kSlabBytes);
        if (c.slab) drop(c.slab);
        c.slab = fresh;
        c.used = kHeader;
    }
    c.slab->live.fetch_add(1, std::memory_order_relaxed);
    void* block = reinterpret_cast<char*>(c.slab) + c.used;
    c.used += bytes;
    return block;
}

void BlockArena::release(void* block) noexcept {
    if (!block) return;
#ifdef DUSTPAN_ARENA_ON_HEAP
    std::free(block);
    return;
#endif
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    drop(reinterpret_cast<Slab*>(address & ~(kSlabBytes - 1)));
}

}  // namespace platform
