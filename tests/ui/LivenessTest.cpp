/*
 * Wraps a progress and a done callback with a QObject as owner, calls them while it lives, then
 * destroys it with copies of both still queued.
 */
#include "ui/Liveness.h"

#include "engine/EngineCallbacks.h"
#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Liveness, AGuardedCallbackRunsWhileItsOwnerLivesAndIsDroppedAfter) {
    auto owner = std::make_unique<QObject>();
    int calls = 0;
    std::string lastPath;
    engine::Progress progress = ui::Liveness::guard(owner.get(), [&](const std::string& path, std::int64_t) {
        ++calls;
        lastPath = path;
    });
    engine::Done done = ui::Liveness::guard(owner.get(), [&] { ++calls; });

    progress("/a", 1);
    done();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lastPath, "/a");

    // Reports still queued when the view goes away reach nothing.
    platform::MainQueue queue;
    queue.post([progress] { progress("/b", 2); });
    queue.post([done] { done(); });
    owner.reset();
    // Both queued blocks still run, hence 2, but the guards stop there and the count stays at its
    // earlier 2.
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(lastPath, "/a");
}

}  // namespace
