/*
 * Gives a fuzz target a scratch folder, file writing and removal inside it, and a way to stop on a
 * failed check. The first use of scratchFolder creates the folder and registers its removal at
 * exit; writeFile and removeFile reach it through the same call. After fail the folder stays,
 * because abort skips exit handlers.
 */
#include "FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsupport {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// FTW_DEPTH hands over a folder after its contents, so it is empty when removed; FTW_PHYS keeps
// the walk from following symbolic links.
void removeScratch() { ::nftw(scratchFolder().c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = [] {
        // Memory-backed when possible: a disk file system flushes every truncated file on close.
        const char* tmp = std::getenv("TMPDIR");
        for (std::string base : {std::string("/dev/shm"), std::string(tmp && *tmp ? tmp : "/tmp")}) {
            std::string pattern = base + "/dustpan-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data())) return pattern;
        }
        fail("cannot make a scratch folder");
    }();
    // Registered after the string is built, so the handler runs before the string is destroyed.
    static const bool registered = (std::atexit(removeScratch), true);
    (void)registered;
    return folder;
}

void writeFile(const std::string& relative, std::string_view content) {
    const std::string path = scratchFolder() + "/" + relative;
    for (std::size_t slash = path.find('/', scratchFolder().size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write a scratch file");
    std::size_t done = 0;
    while (done < content.size()) {
        // write may take only part of the content, so the loop continues from what is done.
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) fail("cannot write a scratch file");
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void removeFile(const std::string& relative) { ::unlink((scratchFolder() + "/" + relative).c_str()); }

void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport
