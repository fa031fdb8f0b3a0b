// Scans modules 1, 2 and 3 at once, as the dashboard does, over a generated home folder, and
// delivers the main queue in short batches as the window does.
//   dustpan_bench_scan_all [files=100000] [home=<temporary folder>]
// Prints the wall time, the number of reports and the longest batch the main thread ran.
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static void touch(const std::string& path, off_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) { std::perror(path.c_str()); std::exit(1); }
    if (::ftruncate(fd, size) != 0) std::perror("ftruncate");
    ::close(fd);
}

// A third of the files in caches, the rest in documents and projects; every 500th is large.
static void makeHome(const std::string& home, long files) {
    for (long i = 0; i < files; ++i) {
        std::string folder;
        if (i % 3 == 0)
            folder = home + "/.cache/app" + std::to_string(i % 40) + "/d" + std::to_string(i / 4000);
        else
            folder = home + "/Projects/p" + std::to_string(i % 25) + "/src/m" + std::to_string(i / 5000);
        fs::create_directories(folder);
        touch(folder + "/f" + std::to_string(i), i % 500 == 0 ? 6 * 1024 * 1024 : (i % 97) * 11);
    }
}

int main(int argc, char** argv) {
    long files = argc > 1 ? std::atol(argv[1]) : 100000;
    bool temporary = argc <= 2;
    std::string home;
    if (temporary) {
        std::string pattern = (fs::temp_directory_path() / "dustpan-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) { std::perror("mkdtemp"); return 1; }
        home = pattern;
    } else {
        home = argv[2];
    }
    std::string marker = home + "/.dustpan-bench-" + std::to_string(files);
    if (!fs::exists(marker)) {
        std::printf("making %ld files in %s ...\n", files, home.c_str());
        makeHome(home, files);
        touch(marker, 0);
    }
    ::setenv("HOME", home.c_str(), 1);
    engine::ModuleInfo::modules();  // the catalogue loads before the clock starts

    long reports = 0;
    int done = 0;
    auto start = Clock::now();
    for (std::int64_t module : {1, 2, 3}) {
        engine::ModuleInfo::scan(
            module, [&](const std::string&, std::int64_t) { ++reports; }, [&](float) { ++reports; }, [&] { ++done; });
    }
    platform::MainQueue& main = platform::MainQueue::shared();
    Clock::duration longest{};
    long batches = 0;
    while (done < 3) {
        if (!main.waitForWork(std::chrono::milliseconds(100))) continue;
        auto batchStart = Clock::now();
        main.drainFor(std::chrono::milliseconds(4));
        longest = std::max(longest, Clock::now() - batchStart);
        ++batches;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%ld files: %.3f s wall, %ld reports in %ld batches, longest batch %.3f ms\n", files, seconds, reports,
                batches, std::chrono::duration<double, std::milli>(longest).count());
    if (temporary) fs::remove_all(home);
    return 0;
}
