// Scans a home holding one chain of nested folders for large and old files, for chains of
// 10,000, 20,000 and 40,000 levels (or the depths given), each in a process of its own, and
// prints the scan's peak memory above its start and its time for each depth.
//   dustpan_bench_deep_chain [levels ...]
// The chains are made in a temporary folder ($TMPDIR) and removed afterwards.
#include "BenchTree.h"
#include "engine/Category.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"

#include <fstream>
#include <vector>

namespace {

// A chain of `levels` folders named "d" below home; false when it could not be made.
bool makeChain(const std::string& home, long levels) {
    if (::mkdir(home.c_str(), 0755) != 0) return false;
    int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long i = 0; i < levels && fd >= 0; ++i) {
        const int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The scan of home in a child process: prints its line and leaves.
void scanIn(const std::string& home, long levels) {
    const pid_t pid = ::fork();
    if (pid != 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("levels %ld failed\n", levels);
        return;
    }
    ::setenv("HOME", home.c_str(), 1);
    platform::MainQueue::shared().drain();
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = bench::procStatusKiB("VmRSS:");
    const auto start = bench::Clock::now();
    std::vector<engine::Category> categories =
        engine::ModuleInfo::scanLargeAndOldFile(std::vector<engine::Category>(4), {}, {});
    platform::MainQueue::shared().drain();
    const double seconds = bench::secondsSince(start);
    std::printf("levels %ld peak %ld KiB scan %.2f s\n", levels, bench::procStatusKiB("VmHWM:") - before, seconds);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> depths;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long levels = std::strtol(argv[i], &end, 10);
        if (!end || *end != '\0' || levels <= 0) {
            std::fprintf(stderr, "usage: %s [levels ...]\n", argv[0]);
            return 2;
        }
        depths.push_back(levels);
    }
    if (depths.empty()) depths = {10000, 20000, 40000};
    const std::string folder = bench::workFolder(1, argv, 1);
    for (long levels : depths) {
        const std::string home = folder + "/home" + std::to_string(levels);
        if (makeChain(home, levels)) {
            scanIn(home, levels);
        } else {
            std::printf("levels %ld: cannot make the chain\n", levels);
        }
        bench::removeTree(home);
    }
    ::rmdir(folder.c_str());
    return 0;
}
