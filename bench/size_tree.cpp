// Sizes one existing folder once with getFolderSize and prints the byte count, for timing
// against other programs on the same tree (bench/compare).
//   dustpan_bench_size_tree FOLDER
#include "engine/FolderInfo.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(engine::FolderInfo::getFolderSize(argv[1])));
    return 0;
}
