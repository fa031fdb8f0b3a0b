// Times the large-and-old-files scan over a generated home folder.
//
//   dustpan_bench_large_old_files [FILES] [FOLDER]
//
// FILES (default 500000) files are spread over a tree of folders four levels deep; about 1 in
// 100 is large (sparse, so the tree takes no space), 1 in 30 is old, a tenth lie below the
// home's Library folder (pruned by the scan) and a few are hidden. Without FOLDER the home is
// made in the temporary folder and removed afterwards; a given FOLDER is kept, and reused
// when it already holds a tree of that many files.

#include "engine/Category.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "platform/PathName.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long kFilesPerFolder = 100;
constexpr std::time_t kDay = 86400;

bool makeFile(const std::string& path, off_t size, std::time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool good = size == 0 || ::ftruncate(fd, size) == 0;
    if (mtime != 0) {
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        good = ::futimens(fd, times) == 0 && good;
    }
    ::close(fd);
    return good;
}

// Returns the number of items the scan walks (folders and files outside Library and
// outside hidden folders).
long generate(const std::string& home, long files) {
    const std::time_t now = std::time(nullptr);
    long walked = 0;
    std::string folder;
    for (long i = 0; i < files; ++i) {
        const long f = i / kFilesPerFolder;
        if (i % kFilesPerFolder == 0) {
            // Every tenth folder lies in Library, every fiftieth is hidden.
            const char* top = f % 10 == 9 ? "Library" : f % 50 == 7 ? ".cache" : "Documents";
            folder = home + "/" + top + "/p" + std::to_string(f % 20) + "/q" + std::to_string((f / 20) % 25) + "/r" +
                     std::to_string(f / 500);
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) {
                std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
                std::exit(1);
            }
        }
        off_t size = 512;
        if (i % 1000 == 3) size = 150LL << 20;
        else if (i % 100 == 5) size = 6LL << 20;
        std::time_t mtime = now - kDay;
        if (i % 30 == 1) mtime = now - 800 * kDay;
        else if (i % 30 == 2) mtime = now - 40 * kDay;
        const bool dotted = i % 97 == 0;
        const std::string path = folder + (dotted ? "/.f" : "/f") + std::to_string(i);
        if (!makeFile(path, size, mtime)) {
            std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
            std::exit(1);
        }
        const bool inWalk = folder.find("/Library/") == std::string::npos && folder.find("/.cache/") == std::string::npos;
        if (inWalk && !dotted) ++walked;
    }
    // Count the folders the walk passes through.
    for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "Library" || name.front() == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) ++walked;
    }
    return walked;
}

long procStatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long files = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 500000;
    if (files <= 0) {
        std::fprintf(stderr, "usage: %s [FILES] [FOLDER]\n", argv[0]);
        return 2;
    }
    const bool keep = argc > 2;
    std::string home;
    if (keep) {
        home = fs::absolute(argv[2]).lexically_normal().string();
        home = platform::withoutTrailingSlashes(home);
        fs::create_directories(home);
    } else {
        std::string pattern = (fs::temp_directory_path() / "dustpan-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return 1;
        home = pattern;
    }

    const std::string marker = home + "/.dustpan-bench";
    long walked = 0;
    {
        std::ifstream in(marker);
        long count = 0;
        if (in >> count >> walked && count == files) {
            std::printf("reusing the home at %s\n", home.c_str());
        } else {
            std::printf("generating %ld files in %s ...\n", files, home.c_str());
            auto t0 = std::chrono::steady_clock::now();
            walked = generate(home, files);
            std::ofstream(marker) << files << ' ' << walked << '\n';
            std::printf("  done in %.1f s\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    ::setenv("HOME", home.c_str(), 1);

    for (int run = 1; run <= 2; ++run) {
        // Reset the peak so it covers the scan alone.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = procStatusKiB("VmRSS:");

        std::vector<engine::Category> categories(4);
        std::atomic<bool> finished{false};
        long long reportedBytes = 0;
        auto t0 = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point t1;
        std::thread scan([&] {
            categories = engine::ModuleInfo::scanLargeAndOldFile(
                std::move(categories), [&](const std::string&, std::int64_t b) { reportedBytes += b; },
                [](float) {});
            t1 = std::chrono::steady_clock::now();
            finished = true;
        });
        // The main thread drains the reports while the walk runs, as the application does.
        platform::MainQueue::shared().runUntil([&] { return finished.load(); }, std::chrono::hours(1));
        scan.join();
        platform::MainQueue::shared().drain();

        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        const long peak = procStatusKiB("VmHWM:");
        std::size_t nodes = 0;
        for (const auto& c : categories) nodes += c.files.size();
        std::printf("run %d: %ld items walked in %.3f s: %.0f items/s\n", run, walked, seconds, walked / seconds);
        std::printf("  listed nodes %zu (large %zu, medium %zu, year %zu, month %zu), %lld bytes reported\n", nodes,
                    categories[0].files.size(), categories[1].files.size(), categories[2].files.size(),
                    categories[3].files.size(), reportedBytes);
        if (before >= 0 && peak >= 0 && nodes > 0)
            std::printf("  peak memory above the start: %ld KiB, %.0f bytes per listed node\n", peak - before,
                        (peak - before) * 1024.0 / static_cast<double>(nodes));
    }

    if (!keep) {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    return 0;
}
