// Times the clean against `rm -rf` of the same tree, and the main thread's longest turn (4 ms
// of reports, then whatever block runs) while the clean takes deleted nodes out of a large
// category.
//
//   dustpan_bench_clean [FILES] [FOLDER]
//
// FILES (default 100000) files, 100 to a folder. Each of three rounds makes two identical
// trees in FOLDER (default: a fresh temporary folder, removed afterwards), removes one with
// `rm -rf` and cleans the other, every file a ticked node of one category, as the
// large-and-old-files module lists them. Then a category of FILES nodes of which one in a
// hundred is ticked is cleaned, timing each block the main thread runs. Prints "name value"
// lines: seconds are medians of the rounds.

#include "BenchTree.h"

#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"

#include <vector>

namespace {

using engine::Category;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::ModuleInfo;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void useCategory(Category category) {
    std::vector<engine::Module> modules(5);
    modules[1].categories = {std::move(category)};
    ModuleInfo::modules() = std::move(modules);
}

// Every file of the tree as a ticked node, found by the deep walk.
Category tickedFiles(const std::string& root) {
    Category category;
    category.url = engine::FolderUrl(platform::FileUrl::fromPath(root + "/"), "Folder", 1);
    category.state = 1;
    engine::ChildrenInfo found = FolderInfo::filesFromDirWithFilter(
        category.url, {}, {}, [](const platform::ResourceValues& v) {
            return v.isDirectory ? engine::FilterType::SkipSelf : engine::FilterType::NoSkip;
        });
    category.files = std::move(found.children);
    category.size = found.totalSize;
    platform::MainQueue::shared().drain();
    return category;
}

bench::MainThreadTime clean(double* seconds) {
    return bench::runUntilDone(
        [](engine::Done done) {
            ModuleInfo::cleanModule(1, [](const std::string&, std::int64_t) {}, [](float) {}, std::move(done));
        },
        seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const long files = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    if (files <= 0) {
        std::fprintf(stderr, "usage: %s [FILES] [FOLDER]\n", argv[0]);
        return 2;
    }
    const bool given = argc > 2;
    const std::string folder = bench::workFolder(argc, argv, 2);

    std::vector<double> rm, cleaned;
    double longest = 0, longestCpu = 0;
    for (int round = 0; round < 3; ++round) {
        const std::string a = folder + "/clean-" + std::to_string(round), b = folder + "/rm-" + std::to_string(round);
        bench::makeTree(a, files);
        bench::makeTree(b, files);
        ::sync();
        rm.push_back(bench::removeTree(b));
        useCategory(tickedFiles(a));
        double seconds = 0;
        const bench::MainThreadTime t = clean(&seconds);
        longest = std::max(longest, t.longestMs);
        longestCpu = std::max(longestCpu, t.longestCpuMs);
        cleaned.push_back(seconds);
        bench::removeTree(a);  // the folders the clean leaves
    }
    std::printf("files %ld\n", files);
    std::printf("rm_rf_seconds %.4f\n", median(rm));
    std::printf("clean_seconds %.4f\n", median(cleaned));
    std::printf("clean_ratio %.3f\n", median(cleaned) / median(rm));
    std::printf("clean_longest_main_turn_ms %.3f\n", longest);
    std::printf("clean_longest_main_turn_cpu_ms %.3f\n", longestCpu);

    // A large category with few deletions: the catalogue update is what the main thread pays.
    const std::string c = folder + "/update";
    const long ticked = std::max(1L, files / 100);
    bench::makeTree(c, ticked);
    Category category = tickedFiles(c);
    std::vector<FolderInfoPtr> nodes;
    nodes.reserve(static_cast<std::size_t>(files));
    std::size_t next = 0;
    for (long i = 0; i < files; ++i) {
        if (i % 100 == 50 && next < category.files.size()) {
            nodes.push_back(category.files[next++]);
        } else {
            nodes.push_back(FolderInfo::make({.size = 512, .url = c + "/unticked/n" + std::to_string(i), .checked = 0}));
        }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->findex = static_cast<std::int64_t>(i);
    category.files = std::move(nodes);
    category.state = -1;
    useCategory(std::move(category));
    double seconds = 0;
    bench::MainThreadTime t = clean(&seconds);
    std::printf("update_nodes %ld\n", files);
    std::printf("update_deleted %zu\n", next);
    std::printf("update_longest_main_turn_ms %.3f\n", t.longestMs);
    std::printf("update_longest_main_turn_cpu_ms %.3f\n", t.longestCpuMs);
    std::printf("update_main_thread_ms %.3f\n", t.totalMs);
    std::printf("update_call_ms %.3f\n", t.callMs);
    bench::removeTree(c);
    if (!given) ::rmdir(folder.c_str());
    return 0;
}
