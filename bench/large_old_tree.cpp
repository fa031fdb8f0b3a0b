// Runs the large-and-old-files scan once over an existing folder taken as the home folder,
// and prints the listed nodes and the memory they took, for timing against other programs on
// the same tree (bench/compare).
//   dustpan_bench_large_old_tree FOLDER
// Memory: the peak resident size above the start, less the listed paths, per listed node; the
// paths counted once as the heap blocks that hold them, once as their bytes alone.
#include "engine/Category.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

long procStatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    ::setenv("HOME", argv[1], 1);
    std::vector<engine::Category> categories(4);
    // Everything the process needs before the scan is in place before the baseline.
    platform::MainQueue::shared().drain();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = procStatusKiB("VmRSS:");

    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> finished{false};
    long long reports = 0;
    std::thread scan([&] {
        categories = engine::ModuleInfo::scanLargeAndOldFile(
            std::move(categories), [&](const std::string&, std::int64_t) { ++reports; }, [](float) {});
        finished = true;
        // Wakes the main queue at once, as the application's completion would: without it the
        // wait below notices the end only at its next poll, up to 50 ms later.
        platform::MainQueue::shared().post([] {});
    });
    platform::MainQueue::shared().runUntil([&] { return finished.load(); }, std::chrono::hours(1));
    scan.join();
    platform::MainQueue::shared().drain();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = procStatusKiB("VmHWM:");
    const long after = procStatusKiB("VmRSS:");

    std::size_t nodes = 0;
    std::size_t pathBytes = 0;
    std::size_t pathBlocks = 0;
    for (const auto& c : categories) {
        nodes += c.files.size();
        for (const auto& f : c.files) {
            pathBytes += f->url.size() + 1;
            pathBlocks += f->url.allocatedBytes();
        }
    }
    const double peakBytes = (peak - before) * 1024.0;
    const double n = nodes ? static_cast<double>(nodes) : 1.0;
    std::printf("scan %.3f s, nodes %zu reports %lld peak %ld KiB (%ld after); per node beside its path: %.0f B (path blocks), %.0f B (path text)\n",
                seconds, nodes, reports, peak - before, after - before, (peakBytes - static_cast<double>(pathBlocks)) / n,
                (peakBytes - static_cast<double>(pathBytes)) / n);
    // The scan is measured, not the freeing of its nodes (the application frees an old scan
    // on a background task): leave as the compared tools do, without tearing down.
    std::fflush(stdout);
    std::_Exit(0);
}
