// Times the main thread's longest turn (4 ms of reports, then whatever block runs) while the
// large-and-old-files module is scanned a second time, so the first scan's nodes are replaced.
//
//   dustpan_bench_rescan [FILES] [HOME]
//
// Without HOME, FILES (default 300000) files older than a year are made in a fresh temporary
// home (removed afterwards), so every file becomes a listed node. A given HOME (a tree made by
// gentree.py, say) is scanned as it is and kept. Prints "name value" lines.

#include "BenchTree.h"

#include "engine/ModuleInfo.h"

#include <vector>

namespace {

using engine::ModuleInfo;

bench::MainThreadTime scanOnce(double* seconds) {
    return bench::runUntilDone(
        [](engine::Done done) {
            ModuleInfo::scan(3, [](const std::string&, std::int64_t) {}, [](float) {}, std::move(done));
        },
        seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const long files = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 300000;
    if (files <= 0) {
        std::fprintf(stderr, "usage: %s [FILES] [HOME]\n", argv[0]);
        return 2;
    }
    const bool given = argc > 2;
    const std::string home = bench::workFolder(argc, argv, 2);
    if (!given) bench::makeTree(home + "/Documents", files, 512, std::time(nullptr) - 400 * 86400);
    ::setenv("HOME", home.c_str(), 1);

    std::vector<engine::Module> modules(5);
    modules[3].categories.resize(4);
    ModuleInfo::modules() = std::move(modules);

    double first = 0, second = 0;
    scanOnce(&first);
    std::size_t nodes = 0;
    for (const engine::Category& c : ModuleInfo::modules()[3].categories) nodes += c.files.size();
    bench::MainThreadTime t = scanOnce(&second);
    platform::GlobalQueue::waitIdle();

    std::printf("rescan_nodes %zu\n", nodes);
    std::printf("scan_seconds %.3f\n", first);
    std::printf("rescan_seconds %.3f\n", second);
    std::printf("rescan_longest_main_turn_ms %.3f\n", t.longestMs);
    std::printf("rescan_longest_main_turn_cpu_ms %.3f\n", t.longestCpuMs);
    std::printf("rescan_main_thread_ms %.3f\n", t.totalMs);
    std::printf("rescan_call_ms %.3f\n", t.callMs);
    if (!given) bench::removeTree(home);
    return 0;
}
