#include "platform/WalkPool.h"

#include <algorithm>
#include <new>
#include <pthread.h>
#include <thread>

namespace platform {

namespace {
thread_local std::size_t poolIndex = SIZE_MAX;
}

std::size_t WalkPool::threadCount() {
    static const std::size_t count = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return count;
}

std::size_t WalkPool::currentIndex() { return poolIndex == SIZE_MAX ? threadCount() : poolIndex; }

WalkPool& WalkPool::shared() {
    static WalkPool* pool = new WalkPool;  // never destroyed: its threads run until exit
    return *pool;
}

WalkPool::WalkPool() {
    // A forked child has none of the threads: it starts its own on its first walk.
    ::pthread_atfork(nullptr, nullptr, [] { shared().forgetThreads(); });
}

void WalkPool::forgetThreads() {
    new (&mutex_) std::mutex;
    new (&wake_) std::condition_variable;
    new (&left_) std::condition_variable;
    jobs_.clear();
    sleeping_.store(0);
    started_ = false;
}

void WalkPool::attach(Job* job) {
    std::lock_guard lock(mutex_);
    if (!started_) {
        started_ = true;
        for (std::size_t i = 0; i < threadCount(); ++i) std::thread([this, i] { work(i); }).detach();
    }
    jobs_.push_back(job);
}

void WalkPool::detach(Job* job) {
    std::unique_lock lock(mutex_);
    std::erase(jobs_, job);
    left_.wait(lock, [job] { return job->workers_ == 0; });
}

void WalkPool::wake(std::size_t folders) {
    // A thread going to sleep counts itself under the lock before it looks for work, so a
    // folder pushed before that is seen, and one pushed after finds it counted.
    const std::size_t sleeping = sleeping_.load(std::memory_order_seq_cst);
    if (sleeping == 0) return;
    std::lock_guard lock(mutex_);
    if (folders >= sleeping) {
        wake_.notify_all();
    } else {
        for (std::size_t i = 0; i < folders; ++i) wake_.notify_one();
    }
}

void WalkPool::work(std::size_t index) {
    poolIndex = index;
    std::unique_lock lock(mutex_);
    for (;;) {
        Job* job = nullptr;
        for (std::size_t i = 0; i < jobs_.size() && !job; ++i) {
            Job* candidate = jobs_[(next_ + i) % jobs_.size()];
            if (candidate->hasWork()) job = candidate;
        }
        if (!job) {
            sleeping_.fetch_add(1, std::memory_order_seq_cst);
            // Look once more now that a waker would see this thread counted.
            bool found = false;
            for (Job* candidate : jobs_) found = found || candidate->hasWork();
            if (!found) wake_.wait(lock);
            sleeping_.fetch_sub(1, std::memory_order_seq_cst);
            continue;
        }
        ++next_;
        ++job->workers_;
        lock.unlock();
        // A few folders from one job, then look round again, so walks share the threads.
        for (int i = 0; i < 64 && job->runOne(); ++i) {
        }
        lock.lock();
        if (--job->workers_ == 0) left_.notify_all();
    }
}

}  // namespace platform
