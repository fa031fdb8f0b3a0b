// Times getFolderSize over a generated tree.
//   dustpan_bench_folder_size [files=200000] [folder=<temporary folder>]
// The tree is made once in the folder (kept when given, removed when temporary).
#include "engine/FolderInfo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Folder number dir becomes d<dir / 50>/e<dir>, so folder 73 is d1/e73. The count in made runs
// across folders and ends both loops, leaving the last folder short when files is no multiple of
// 100.
static void makeTree(const std::string& root, long files) {
    // 100 files a folder, 50 folders a level: a shape like a source tree or a cache.
    long made = 0;
    for (long dir = 0; made < files; ++dir) {
        std::string folder = root + "/d" + std::to_string(dir / 50) + "/e" + std::to_string(dir);
        fs::create_directories(folder);
        for (int f = 0; f < 100 && made < files; ++f, ++made) {
            std::string path = folder + "/f" + std::to_string(f);
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) { std::perror(path.c_str()); std::exit(1); }
            // Sets a length without writing data: 0 to 3663 bytes, 183150 in a full folder. A
            // failure here is only reported, while a failed open ends the program.
            if (::ftruncate(fd, f * 37) != 0) std::perror("ftruncate");
            ::close(fd);
        }
    }
}

int main(int argc, char** argv) {
    long files = argc > 1 ? std::atol(argv[1]) : 200000;
    std::string root;
    bool temporary = argc <= 2;
    if (temporary) {
        std::string pattern = (fs::temp_directory_path() / "dustpan-bench-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
        if (!::mkdtemp(pattern.data())) { std::perror("mkdtemp"); return 1; }
        root = pattern;
    } else {
        root = argv[2];
    }
    // The count is part of the marker's name, so a kept folder is reused only for the same count.
    // The marker is written after makeTree returns: a run cut short leaves none, and the next
    // makes the tree again.
    std::string marker = root + "/.dustpan-bench-" + std::to_string(files);
    if (!fs::exists(marker)) {
        std::printf("making %ld files in %s ...\n", files, root.c_str());
        makeTree(root, files);
        std::FILE* m = std::fopen(marker.c_str(), "w");
        if (m) std::fclose(m);
    }

    for (int run = 1; run <= 3; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::int64_t bytes = engine::FolderInfo::getFolderSize(root);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The rate uses the requested count, not a count of files visited.
        std::printf("run %d: %lld bytes in %.3f s, %.0f files per second\n", run, static_cast<long long>(bytes),
                    seconds, static_cast<double>(files) / seconds);
    }
    if (temporary) fs::remove_all(root);
    return 0;
}
