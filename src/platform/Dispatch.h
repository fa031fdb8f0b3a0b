#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

namespace platform {

// The global concurrent queue: a thread pool that starts another worker whenever every
// worker is busy, so a short task (a folder sizing) never waits behind long scans.
class GlobalQueue {
public:
    static void async(std::function<void()> task);
    // Blocks until every task started so far has finished (tests and tools).
    static void waitIdle();
};

// The main queue: a first-in-first-out channel drained on the main thread, by the
// application's event loop or by hand in a test. Blocks posted from one thread run in
// posting order.
class MainQueue {
public:
    static MainQueue& shared();

    void post(std::function<void()> block);

    // Runs the blocks queued when called (not the ones they post); returns how many ran.
    std::size_t drain();
    // Runs blocks until the queue is empty or the budget is spent; returns how many ran. As
    // with drain(), a block must not drain the queue itself.
    std::size_t drainFor(std::chrono::microseconds budget);
    // Waits up to timeout for a block to arrive; true when one is queued.
    bool waitForWork(std::chrono::milliseconds timeout);
    // Drains until pred() holds or the timeout passes; returns pred().
    bool runUntil(const std::function<bool()>& pred,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

    std::size_t pending() const;

    // Called from the posting thread whenever the queue goes from empty to non-empty; the
    // application uses it to wake its event loop.
    void setWakeup(std::function<void()> wakeup);

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> blocks_;
    std::function<void()> wakeup_;
};

// Shorthands for the two queues.
inline void dispatchGlobal(std::function<void()> task) { GlobalQueue::async(std::move(task)); }
inline void dispatchMain(std::function<void()> block) { MainQueue::shared().post(std::move(block)); }

// Destroys a value on a background task: freeing a large tree of nodes would block the main
// thread for far too long.
template <class T>
void releaseInBackground(T&& value) {
    dispatchGlobal([held = std::forward<T>(value)]() mutable { std::decay_t<T> gone = std::move(held); });
}

}  // namespace platform
