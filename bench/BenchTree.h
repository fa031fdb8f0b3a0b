// Helpers shared by the benchmarks: generated trees, the process's memory figures and a main
// queue run as the window runs it, one block at a time, timing each.
#pragma once

#include "platform/Dispatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// `files` files of `size` bytes (sparse) dated `mtime` (0: now), 100 to a folder, the folders
// two levels below root: root/a<i>/b<j>/f<k>.
inline void makeTree(const std::string& root, long files, off_t size = 512, std::time_t mtime = 0) {
    ::mkdir(root.c_str(), 0755);
    std::string folder;
    for (long i = 0; i < files; ++i) {
        if (i % 100 == 0) {
            const long f = i / 100;
            const std::string top = root + "/a" + std::to_string(f / 30);
            folder = top + "/b" + std::to_string(f % 30);
            ::mkdir(top.c_str(), 0755);
            if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
                std::exit(1);
            }
        }
        const std::string path = folder + "/f" + std::to_string(i);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || (size > 0 && ::ftruncate(fd, size) != 0)) {
            std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
            std::exit(1);
        }
        if (mtime != 0) {
            struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
            ::futimens(fd, times);
        }
        ::close(fd);
    }
}

// The time the main thread spent in the queue's blocks until pred held, run as the window's
// pump runs them: in turns of at most 4 ms and then whatever block is running. A turn is a
// time the window cannot paint; `longestCpuMs` is the longest turn in the thread's own CPU
// time, which a busy machine does not stretch.
struct MainThreadTime {
    double longestMs = 0;
    double longestCpuMs = 0;
    double totalMs = 0;
    long turns = 0;
    double callMs = 0;  // the engine call itself, on the main thread
};

inline double threadCpuMs() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

inline MainThreadTime runMainQueueUntil(const std::function<bool()>& pred) {
    MainThreadTime t;
    platform::MainQueue& queue = platform::MainQueue::shared();
    while (!pred()) {
        if (!queue.waitForWork(std::chrono::milliseconds(20))) continue;
        const auto start = Clock::now();
        const double cpu = threadCpuMs();
        queue.drainFor(std::chrono::milliseconds(4));
        const double ms = secondsSince(start) * 1000.0;
        t.longestMs = std::max(t.longestMs, ms);
        t.longestCpuMs = std::max(t.longestCpuMs, threadCpuMs() - cpu);
        t.totalMs += ms;
        ++t.turns;
    }
    return t;
}

// Starts an engine call that ends with a completion and runs the main queue until it came;
// `seconds` gets the wall time from the start.
inline MainThreadTime runUntilDone(const std::function<void(std::function<void()>)>& start, double* seconds) {
    bool finished = false;
    const auto began = Clock::now();
    start([&finished] { finished = true; });
    const double callMs = secondsSince(began) * 1000.0;
    MainThreadTime t = runMainQueueUntil([&] { return finished; });
    t.callMs = callMs;
    *seconds = secondsSince(began);
    return t;
}

// A "Key:" figure in kilobytes from the process's status file (VmRSS:, VmHWM:), or -1.
inline long procStatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

// Removes a tree with `rm -rf`, returning the seconds it took.
inline double removeTree(const std::string& path) {
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return secondsSince(start);
}

// A fresh folder in the temporary folder, or the one given.
inline std::string workFolder(int argc, char** argv, int index) {
    if (argc > index) return argv[index];
    std::string pattern = "/tmp/dustpan-bench-XXXXXX";
    if (const char* tmp = std::getenv("TMPDIR")) pattern = std::string(tmp) + "/dustpan-bench-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

}  // namespace bench
