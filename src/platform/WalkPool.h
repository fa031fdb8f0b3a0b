#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// The threads that read folders for every walk of the process: min(cores, 8) of them,
// apart from the global queue, shared by all walks running at once (a dashboard scan runs
// seven). A walk is a Job with a stack of open folders; the threads take folders from the
// jobs in turn.
class WalkPool {
public:
    class Job {
    public:
        virtual ~Job() = default;
        // Reads one waiting folder; false when none waits.
        virtual bool runOne() = 0;
        // Whether a folder waits (cheap, may be stale).
        virtual bool hasWork() const = 0;

    private:
        friend class WalkPool;
        std::size_t workers_ = 0;  // pool threads inside runOne, under the pool's lock
    };

    static WalkPool& shared();
    static std::size_t threadCount();
    // The index of the calling pool thread, or threadCount() for any other thread.
    static std::size_t currentIndex();

    void attach(Job* job);
    // After this no pool thread is inside the job, and none will enter it.
    void detach(Job* job);
    // A job has new folders waiting: wakes as many sleeping threads.
    void wake(std::size_t folders = SIZE_MAX);

private:
    WalkPool();
    void work(std::size_t index);
    void forgetThreads();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable left_;
    std::vector<Job*> jobs_;
    std::size_t next_ = 0;
    bool started_ = false;
    std::atomic<std::size_t> sleeping_{0};
};

}  // namespace platform
