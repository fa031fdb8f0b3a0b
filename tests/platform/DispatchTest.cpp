#include "platform/Dispatch.h"
#include "support/ForkedChild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using platform::GlobalQueue;
using platform::MainQueue;
using testsupport::ForkedChild;

namespace {

// A gate that tasks wait at; the wait gives up after a long guard so a starved pool fails
// the test instead of hanging it.
class Gate {
public:
    void open() {
        {
            // The flag changes under the mutex, so a waiter cannot check it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers a gate opened before the wait and spurious wakeups. The result is
        // false if the gate is still closed after 30 seconds.
        return cv_.wait_for(lock, 30s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

TEST(GlobalQueue, TasksBlockedOnALaterTaskAllFinish) {
    // A pool fixed at 40 threads or fewer would have them all blocked here, with none left for the
    // task that opens the gate.
    constexpr int kBlocked = 40;
    Gate gate;
    std::atomic<int> released{0}, finished{0};
    for (int i = 0; i < kBlocked; ++i) {
        platform::dispatchGlobal([&] {
            // released counts only waits that saw the gate open, while finished counts all, so a
            // starved pool shows as a difference between the two.
            if (gate.wait()) ++released;
            ++finished;
        });
    }
    // Only this last task opens the gate: it must get a thread while the others hold theirs.
    platform::dispatchGlobal([&] { gate.open(); });
    GlobalQueue::waitIdle();
    EXPECT_EQ(finished.load(), kBlocked);
    EXPECT_EQ(released.load(), kBlocked) << "tasks gave up waiting: the pool did not grow";
}

TEST(GlobalQueue, WaitIdleWaitsForTasksTheTasksStart) {
    std::atomic<int> done{0};
    for (int i = 0; i < 50; ++i) {
        GlobalQueue::async([&] {
            GlobalQueue::async([&] {
                // The delay makes it likely that the outer tasks are done first, so a waitIdle
                // that ignored nested tasks would return with less than 50 + 50.
                std::this_thread::sleep_for(1ms);
                ++done;
            });
            ++done;
        });
    }
    GlobalQueue::waitIdle();
    EXPECT_EQ(done.load(), 100);
}

// A forked child has none of its parent's workers: its tasks still run, whether it was
// forked from the main thread or from inside a task.
TEST(GlobalQueue, AForkedChildRunsItsOwnTasks) {
    // Several workers, all idle when the children are forked.
    constexpr int kWorkers = 6;
    Gate gate;
    std::atomic<int> waiting{0};
    for (int i = 0; i < kWorkers; ++i) {
        GlobalQueue::async([&] {
            ++waiting;
            gate.wait();
        });
    }
    while (waiting.load() < kWorkers) std::this_thread::sleep_for(1ms);
    gate.open();
    GlobalQueue::waitIdle();
    auto oneTaskRuns = [](bool waitIdle) -> std::string {
        ::alarm(20);
        std::atomic<bool> ran{false};
        GlobalQueue::async([&] { ran = true; });
        for (int i = 0; i < 2000 && !ran.load(); ++i) std::this_thread::sleep_for(5ms);
        if (!ran.load()) return "the task never ran";
        // Inside a task, waiting for the pool to be idle would wait for itself.
        if (waitIdle) GlobalQueue::waitIdle();
        return {};
    };
    EXPECT_CHILD_OK(ForkedChild::run([&] { return oneTaskRuns(true); }));
    std::string fromTask;
    GlobalQueue::async([&] { fromTask = ForkedChild::run([&] { return oneTaskRuns(false); }); });
    GlobalQueue::waitIdle();
    EXPECT_CHILD_OK(fromTask);
}

TEST(MainQueue, KeepsPostingOrderFromEachThread) {
    MainQueue queue;
    constexpr int kThreads = 4, kEach = 500;
    // One list per posting thread, since order is only promised within a thread. The blocks run on
    // the test thread, so the lists are not shared.
    std::vector<std::vector<int>> received(kThreads);
    std::atomic<int> total{0};
    for (int t = 0; t < kThreads; ++t) {
        GlobalQueue::async([&, t] {
            for (int i = 0; i < kEach; ++i)
                queue.post([&, t, i] {
                    received[t].push_back(i);
                    ++total;
                });
        });
    }
    ASSERT_TRUE(queue.runUntil([&] { return total == kThreads * kEach; }));
    // The last block can run before the post that queued it has returned, so a worker may still be
    // using the queue.
    GlobalQueue::waitIdle();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(received[t].size(), static_cast<std::size_t>(kEach)) << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(received[t][i], i) << "thread " << t;
    }
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(MainQueue, DrainRunsOnlyWhatWasQueuedWhenCalled) {
    MainQueue queue;
    std::vector<int> ran;
    queue.post([&] {
        ran.push_back(1);
        // Posted while drain is running, so it has to wait for the next call although the queue is
        // not yet empty.
        queue.post([&] { ran.push_back(3); });
    });
    queue.post([&] { ran.push_back(2); });
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.pending(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, DrainForLeavesTheRestQueuedWhenTheBudgetIsSpent) {
    MainQueue queue;
    std::vector<int> ran;
    // The first block outlasts the budget by far: it runs, the others wait for the next turn.
    queue.post([&] {
        std::this_thread::sleep_for(20ms);
        ran.push_back(0);
    });
    for (int i = 1; i < 5; ++i) queue.post([&, i] { ran.push_back(i); });
    // The first block takes 20 ms against a budget of 1 ms. It still counts as run, so a spent
    // budget stops further blocks but does not interrupt one.
    EXPECT_EQ(queue.drainFor(1ms), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    EXPECT_EQ(queue.pending(), 4u);

    EXPECT_EQ(queue.drainFor(std::chrono::hours(1)), 4u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_EQ(queue.drainFor(std::chrono::hours(1)), 0u);
}

TEST(MainQueue, RunUntilTimesOutWhenThePredicateNeverHolds) {
    MainQueue queue;
    int ran = 0;
    queue.post([&] { ++ran; });
    EXPECT_FALSE(queue.runUntil([] { return false; }, 100ms));
    EXPECT_EQ(ran, 1);  // the queued block still ran while waiting
}

TEST(MainQueue, RunUntilRunsWhatWorkersPost) {
    MainQueue queue;
    // Both the block and the predicate run inside runUntil on this thread, so a plain bool is
    // enough.
    bool done = false;  // only touched on this thread, by the block
    GlobalQueue::async([&] {
        std::this_thread::sleep_for(10ms);
        queue.post([&] { done = true; });
    });
    EXPECT_TRUE(queue.runUntil([&] { return done; }));
    GlobalQueue::waitIdle();
}

TEST(MainQueue, WaitForWork) {
    MainQueue queue;
    EXPECT_FALSE(queue.waitForWork(10ms));
    queue.post([] {});
    // Work is already queued, so even a wait of zero length reports it.
    EXPECT_TRUE(queue.waitForWork(0ms));
    queue.drain();
    GlobalQueue::async([&] { queue.post([] {}); });
    EXPECT_TRUE(queue.waitForWork(30s));
    GlobalQueue::waitIdle();
    queue.drain();
}

TEST(MainQueue, WakeupFiresWhenTheQueueStopsBeingEmpty) {
    MainQueue queue;
    std::atomic<int> wakeups{0};
    queue.setWakeup([&] { ++wakeups; });
    EXPECT_EQ(wakeups, 0);

    queue.post([] {});
    EXPECT_EQ(wakeups, 1);
    queue.post([] {});
    queue.post([] {});
    EXPECT_EQ(wakeups, 1) << "no wakeup while the queue is not empty";
    queue.drain();
    queue.post([] {});
    // Only the step from empty to one block fires the hook: four posts with one drain between them
    // give two wakeups.
    EXPECT_EQ(wakeups, 2);

    // From a worker, too: the hook runs on the posting thread.
    queue.drain();
    std::thread::id hookThread, poster;
    queue.setWakeup([&] { hookThread = std::this_thread::get_id(); });
    GlobalQueue::async([&] {
        poster = std::this_thread::get_id();
        queue.post([] {});
    });
    // The worker writes both thread ids, so they may be read only after it has finished.
    GlobalQueue::waitIdle();
    EXPECT_EQ(hookThread, poster);
    EXPECT_NE(hookThread, std::this_thread::get_id());

    // Installing a hook while blocks wait fires it at once, so none is missed.
    int late = 0;
    // The block posted by the worker above is still queued, which is what makes this hook fire at
    // once.
    queue.setWakeup([&] { ++late; });
    EXPECT_EQ(late, 1);
    queue.drain();
    queue.setWakeup(nullptr);
    queue.post([] {});
    EXPECT_EQ(late, 1);
    queue.drain();
}

TEST(MainQueue, SharedQueueTakesDispatchMain) {
    MainQueue& shared = MainQueue::shared();
    EXPECT_EQ(&shared, &MainQueue::shared());
    // This queue outlives the test, so blocks left by others are run first and cannot mix with the
    // three below.
    shared.drain();
    std::vector<int> ran;
    GlobalQueue::async([&] {
        for (int i = 0; i < 3; ++i) platform::dispatchMain([&, i] { ran.push_back(i); });
    });
    EXPECT_TRUE(shared.runUntil([&] { return ran.size() == 3; }));
    GlobalQueue::waitIdle();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
