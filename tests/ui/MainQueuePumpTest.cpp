/*
 * Checks that a pump delivers a queue's blocks through the Qt event loop, in order and in short
 * turns, and that queue and pump can go away in either order. Each test builds its own application
 * object and queue, so no wakeup is left over from the test before.
 */
#include "ui/MainQueuePump.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
// globals.
int argc = 1;
char name[] = "dustpan_ui_pump_tests";
char* argv[] = {name, nullptr};

TEST(MainQueuePump, DeliversInOrderInShortTurnsBetweenOtherEvents) {
    QCoreApplication application(argc, argv);
    platform::MainQueue queue;
    // With blocks of at least 200 microseconds, a 2 ms turn fits about ten, so 400 blocks take
    // some 40 turns, far above the 5 asked for below.
    ui::MainQueuePump pump(queue, 2ms);

    std::vector<int> seen;
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    // A zero interval fires whenever the loop comes round, so its ticks show that the pump gives
    // way.
    ticker.start(0);

    // A worker floods the queue with slow blocks, as a scan's reports would.
    constexpr int kBlocks = 400;
    // The worker only posts; the blocks run on the main thread, so the vector needs no lock.
    std::thread worker([&] {
        for (int i = 0; i < kBlocks; ++i)
            queue.post([&seen, i] {
                seen.push_back(i);
                std::this_thread::sleep_for(200us);
            });
    });
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (static_cast<int>(seen.size()) < kBlocks && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Joined before the assertions, since returning early with a joinable thread would terminate
    // the program.
    worker.join();

    ASSERT_EQ(static_cast<int>(seen.size()), kBlocks);
    for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_GT(pump.turns(), 5u);     // not one long batch
    EXPECT_GT(timerTicks, 5);        // the loop ran other events between turns
}

TEST(MainQueuePump, AQueueOutlivingItsPumpStopsWakingIt) {
    QCoreApplication application(argc, argv);
    platform::MainQueue queue;
    {
        ui::MainQueuePump pump(queue);
    }
    bool ran = false;
    queue.post([&] { ran = true; });  // no pump: must not touch the destroyed one
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    // The block was kept, not lost: draining by hand still finds it.
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_TRUE(ran);
}

TEST(MainQueuePump, AnOlderPumpGoingAwayLeavesTheNewerOneAwake) {
    QCoreApplication application(argc, argv);
    platform::MainQueue queue;
    auto older = std::make_unique<ui::MainQueuePump>(queue);
    ui::MainQueuePump newer(queue);
    older.reset();  // must not clear the wakeup the newer pump installed

    bool ran = false;
    queue.post([&] { ran = true; });
    for (int i = 0; i < 20 && !ran; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ran);
    EXPECT_GE(newer.turns(), 1u);
}

}  // namespace
