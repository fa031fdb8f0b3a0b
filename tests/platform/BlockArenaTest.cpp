/*
 * Checks the arena from outside: blocks are filled with known bytes to show that they do not
 * overlap, and the kernel is asked whether an address is still mapped to show when a slab goes.
 * Threads matter throughout, because a slab stays with the thread that carves it while its blocks
 * may be released from another.
 */
#include "platform/BlockArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::BlockArena;

namespace {

struct Block {
    unsigned char* at;
    std::size_t bytes;
    unsigned char fill;
};

// Tells whether the page holding an address is mapped, without touching it. mincore wants a
// page-aligned start, so the low bits are masked off: with 4096-byte pages 0x12345 becomes
// 0x12000. It fails with ENOMEM for an unmapped page; any other failure counts as mapped.
bool mapped(const void* address) {
    const long page = ::sysconf(_SC_PAGESIZE);
    auto start = reinterpret_cast<std::uintptr_t>(address) & ~static_cast<std::uintptr_t>(page - 1);
    unsigned char resident = 0;
    return ::mincore(reinterpret_cast<void*>(start), 1, &resident) == 0 || errno != ENOMEM;
}

// Blocks carved on several threads and released on others, in another order, never overlap:
// each keeps the bytes written into it until it goes.
TEST(BlockArena, BlocksFromManyThreadsStayApartAndGoFromAnyThread) {
    constexpr int kThreads = 6;
    std::vector<std::vector<Block>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &made] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < 20000; ++i) {
                // Mostly node-sized, now and then a block of a slab or more.
                std::size_t bytes = 1 + random() % 300;
                // Happens at i = 4999, 9999, 14999 and 19999, so each thread makes four large
                // blocks among its small ones.
                if (i % 5000 == 4999) bytes = BlockArena::kSlabBytes + random() % 4096;
                auto* at = static_cast<unsigned char*>(BlockArena::allocate(bytes));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % 8, 0u);
                const auto fill = static_cast<unsigned char>(random());
                std::memset(at, fill, bytes);
                // Each thread appends to its own inner vector, and the outer one was sized
                // beforehand, so no lock is needed.
                made[t].push_back({at, bytes, fill});
            }
        });
    }
    for (auto& thread : threads) thread.join();

    std::vector<Block> all;
    for (auto& blocks : made) all.insert(all.end(), blocks.begin(), blocks.end());
    std::shuffle(all.begin(), all.end(), std::mt19937(7));
    // 6 threads times 20000 blocks make 120000: one half goes on a new thread, the other on the
    // main one, and neither thread carved them.
    const std::size_t half = all.size() / 2;
    auto check = [](const Block& b) {
        return std::all_of(b.at, b.at + b.bytes, [&b](unsigned char c) { return c == b.fill; });
    };
    std::thread releaser([&] {
        for (std::size_t i = 0; i < half; ++i) {
            // Checked right before its own release, so damage done by the releases before it is
            // caught as well.
            ASSERT_TRUE(check(all[i])) << i;
            BlockArena::release(all[i].at);
        }
    });
    releaser.join();
    for (std::size_t i = half; i < all.size(); ++i) {
        ASSERT_TRUE(check(all[i])) << i;
        BlockArena::release(all[i].at);
    }
}

// The slab a thread is carving stays while every block carved so far goes.
TEST(BlockArena, TheSlabBeingCarvedOutlivesItsBlocks) {
    std::thread([] {
        void* first = BlockArena::allocate(64);
        // No block is live after this, yet the thread is still carving; the next block has to be
        // usable memory.
        BlockArena::release(first);
        auto* next = static_cast<unsigned char*>(BlockArena::allocate(64));
        EXPECT_TRUE(mapped(next));
        std::memset(next, 2, 64);
        EXPECT_EQ(next[63], 2);
        BlockArena::release(next);
    }).join();
}

// A slab goes back to the system once its thread has moved on and its last block is released.
TEST(BlockArena, ASlabIsUnmappedWithItsLastBlock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer the blocks come from the ordinary heap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "under AddressSanitizer the blocks come from the ordinary heap";
#endif
#endif
    std::vector<void*> blocks;
    std::thread([&blocks] {
        // The thread ends after carving, which gives up its hold on the slab; from then on only
        // the blocks keep it.
        for (int i = 0; i < 100; ++i) blocks.push_back(BlockArena::allocate(64));
    }).join();
    void* big = BlockArena::allocate(3 * BlockArena::kSlabBytes);
    std::memset(big, 1, 3 * BlockArena::kSlabBytes);

    ASSERT_TRUE(mapped(blocks.front()));
    // Starts at 1 so that the first block alone holds the slab.
    for (std::size_t i = 1; i < blocks.size(); ++i) BlockArena::release(blocks[i]);
    EXPECT_TRUE(mapped(blocks.front())) << "one block is still held";
    BlockArena::release(blocks.front());
    // The released pointer serves only as an address to ask about; nothing is read through it.
    EXPECT_FALSE(mapped(blocks.front()));

    BlockArena::release(big);
    EXPECT_FALSE(mapped(big));
}

}  // namespace
