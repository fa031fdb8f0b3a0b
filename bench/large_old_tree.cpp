// Runs the large-and-old-files scan once over an existing folder taken as the home folder,
// for timing against other programs on the same tree (bench/compare).
//   dustpan_bench_large_old_tree [--memory] FOLDER
// With --memory it prints the listed nodes and the memory they took: the peak resident size
// above the start, less the bytes of the listed paths, per listed node. The count is made
// after the scan, so timed runs leave it out.
#include "BenchTree.h"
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

int main(int argc, char** argv) {
    const bool memory = argc == 3 && std::strcmp(argv[1], "--memory") == 0;
    if (argc != 2 && !memory) {
        std::fprintf(stderr, "usage: %s [--memory] FOLDER\n", argv[0]);
        return 2;
    }
    ::setenv("HOME", argv[argc - 1], 1);
    std::vector<engine::Category> categories(4);
    // Everything the process needs before the scan is in place before the baseline.
    platform::MainQueue::shared().drain();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = bench::procStatusKiB("VmRSS:");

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
    const long peak = bench::procStatusKiB("VmHWM:");
    const long after = bench::procStatusKiB("VmRSS:");

    if (memory) {
        std::size_t nodes = 0;
        std::size_t pathBytes = 0;
        for (const auto& c : categories) {
            nodes += c.files.size();
            for (const auto& f : c.files) pathBytes += f->url.size() + 1;
        }
        const double n = nodes ? static_cast<double>(nodes) : 1.0;
        std::printf("scan %.3f s, nodes %zu reports %lld peak %ld KiB (%ld after); per node beside its path: %.0f B\n",
                    seconds, nodes, reports, peak - before, after - before,
                    ((peak - before) * 1024.0 - static_cast<double>(pathBytes)) / n);
    }
    // The scan is measured, not the freeing of its nodes (the application frees an old scan
    // on a background task): leave as the compared tools do, without tearing down.
    std::fflush(stdout);
    std::_Exit(0);
}
