#include "platform/Dispatch.h"

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Grows a worker whenever the queued tasks outnumber the idle workers, so no task waits
// behind a long one. Workers stay for the run.
class Pool {
public:
    void async(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        tasks_.push_back(std::move(task));
        if (tasks_.size() > idle_ && threads_ < kMaxThreads) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

    // From exit on, no task starts: the program's statics are being torn down. Tasks that run
    // go on until the process ends.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }

    void waitIdle() {
        std::unique_lock lock(mutex_);
        quiet_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
    }

    // A forked child has none of the workers, and the locks and waits it copied may be in any
    // state: it starts afresh, and the parent's queued tasks are left alone, not run twice. A
    // worker that forked goes on as the child's one worker, in the middle of its task.
    void forgetThreads() {
        new (&mutex_) std::mutex;
        new (&wake_) std::condition_variable;
        new (&quiet_) std::condition_variable;
        new std::deque<std::function<void()>>(std::move(tasks_));
        tasks_.clear();
        idle_ = 0;
        threads_ = running_ = isWorker ? 1 : 0;
    }

private:
    static constexpr std::size_t kMaxThreads = 512;

    void work() {
        isWorker = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            while (tasks_.empty() || stopped_) {
                ++idle_;
                wake_.wait(lock);
                --idle_;
            }
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            ++running_;
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
            --running_;
            if (tasks_.empty() && running_ == 0) quiet_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable quiet_;
    std::deque<std::function<void()>> tasks_;
    std::size_t idle_ = 0;
    std::size_t threads_ = 0;
    std::size_t running_ = 0;
    bool stopped_ = false;
    static thread_local bool isWorker;
};

thread_local bool Pool::isWorker = false;

// For the fork handler, which must not wait on the pool's first construction.
std::atomic<Pool*> made{nullptr};

// Never destroyed: detached workers may still wait on it while the program exits.
Pool& pool() {
    static Pool* p = [] {
        auto* fresh = new Pool;
        made.store(fresh, std::memory_order_release);
        std::atexit([] { pool().stop(); });
        ::pthread_atfork(nullptr, nullptr, [] {
            if (Pool* inChild = made.load(std::memory_order_acquire)) inChild->forgetThreads();
        });
        return fresh;
    }();
    return *p;
}

}  // namespace

void GlobalQueue::async(std::function<void()> task) { pool().async(std::move(task)); }

void GlobalQueue::waitIdle() { pool().waitIdle(); }

MainQueue& MainQueue::shared() {
    static MainQueue* queue = new MainQueue;
    return *queue;
}

void MainQueue::post(std::function<void()> block) {
    std::function<void()> wakeup;
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = blocks_.empty();
        blocks_.push_back(std::move(block));
        if (wasEmpty) wakeup = wakeup_;
    }
    // A waiter only waits on an empty queue: one wake per batch is enough.
    if (wasEmpty) arrived_.notify_all();
    if (wakeup) wakeup();
}

std::size_t MainQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(blocks_);
    }
    for (auto& block : batch) block();
    return batch.size();
}

std::size_t MainQueue::drainFor(std::chrono::microseconds budget) {
    auto start = std::chrono::steady_clock::now();
    std::size_t ran = 0;
    // Blocks are taken a few at a time, so a worker posting many small reports and the main
    // thread running them do not meet at the lock for every one.
    constexpr std::size_t kBatch = 64;
    std::vector<std::function<void()>> batch;
    batch.reserve(kBatch);
    for (bool spent = false; !spent;) {
        {
            std::lock_guard lock(mutex_);
            if (blocks_.empty()) break;
            const std::size_t take = budget.count() <= 0 ? 1 : std::min(kBatch, blocks_.size());
            for (std::size_t i = 0; i < take; ++i) {
                batch.push_back(std::move(blocks_.front()));
                blocks_.pop_front();
            }
        }
        std::size_t next = 0;
        while (next < batch.size()) {
            std::function<void()> block = std::move(batch[next++]);
            block();
            block = nullptr;
            ++ran;
            if (std::chrono::steady_clock::now() - start >= budget) {
                spent = true;
                break;
            }
        }
        if (next < batch.size()) {
            // The budget ran out: what was taken and not run goes back in front, in order.
            std::lock_guard lock(mutex_);
            blocks_.insert(blocks_.begin(), std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(next)),
                           std::make_move_iterator(batch.end()));
        }
        batch.clear();
    }
    return ran;
}

bool MainQueue::waitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return !blocks_.empty(); });
}

bool MainQueue::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return pred();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (waitForWork(std::min(left, std::chrono::milliseconds(50)))) drain();
    }
    return true;
}

std::size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

void MainQueue::setWakeup(std::function<void()> wakeup) {
    std::function<void()> now;
    {
        std::lock_guard lock(mutex_);
        wakeup_ = std::move(wakeup);
        if (!blocks_.empty()) now = wakeup_;
    }
    if (now) now();
}

}  // namespace platform
