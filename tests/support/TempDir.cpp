/*
 * Builds and removes fixture trees on the real file system. The constructor makes a unique folder,
 * the helpers resolve their paths below it, and the destructor deletes it through removeTree().
 * Helpers throw when a step fails, so a test does not go on with half a fixture, while removal
 * ignores errors.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dustpan-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() { removeTree(path_); }

std::string TempDir::mkdir(const std::string& relative) const {
    std::string full = *this / relative;
    fs::create_directories(full);
    return full;
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
    std::string full = *this / relative;
    fs::create_directories(fs::path(full).parent_path());
    int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + full + ": " + std::strerror(errno));
    if (!content.empty() && ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        ::close(fd);
        throw std::runtime_error("short write " + full);
    }
    ::close(fd);
    return full;
}

std::string TempDir::writeSized(const std::string& relative, std::int64_t size) const {
    std::string full = write(relative);
    // Extends the empty file without writing data, so large sizes take hardly any disk space.
    if (::truncate(full.c_str(), size) != 0) throw std::runtime_error("truncate failed " + full);
    return full;
}

std::string TempDir::symlink(const std::string& target, const std::string& relative) const {
    std::string full = *this / relative;
    fs::create_directories(fs::path(full).parent_path());
    if (::symlink(target.c_str(), full.c_str()) != 0) throw std::runtime_error("symlink failed " + full);
    return full;
}

void TempDir::setMtime(const std::string& relative, std::time_t when) const {
    std::string full = *this / relative;
    struct timespec times[2] = {{when, 0}, {when, 0}};
    // Dates a link itself, not its target.
    if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed " + full);
}

// All choices come from one seeded generator, so adding, removing or reordering a draw changes the
// tree that a seed gives.
std::int64_t TempDir::randomTree(const std::string& relative, int files, unsigned seed) const {
    std::mt19937 random(seed);
    std::vector<std::string> folders{relative};
    mkdir(relative);
    std::int64_t bytes = 0;
    for (int made = 0; made < files;) {
        const std::string parent = folders[random() % folders.size()];
        const auto depth = std::count(parent.begin(), parent.end(), '/');
        // Depth counts slashes: from a plain name with 0, the deepest folder has 9, which makes
        // ten levels. Folders do not count towards files.
        if (depth < 9 && random() % 6 == 0) {
            std::string folder = parent + "/" + (random() % 20 == 0 ? "." : "") + "d" + std::to_string(folders.size());
            mkdir(folder);
            folders.push_back(folder);
            continue;
        }
        const std::int64_t size = static_cast<std::int64_t>(random() % 5000);
        const std::string file = parent + "/" + (random() % 25 == 0 ? "." : "") + "f" + std::to_string(made) +
                                 (random() % 10 == 0 ? ".zip" : "");
        writeSized(file, size);
        setMtime(file, static_cast<std::time_t>(1'000'000'000 + random() % 700'000'000));
        bytes += size;
        if (random() % 200 == 0) {
            std::string link = symlink("/usr", parent + "/link" + std::to_string(made));
            struct stat st {};
            ::lstat(link.c_str(), &st);
            // A link's size is the length of its target, 4 bytes for /usr.
            bytes += st.st_size;
        }
        ++made;
    }
    return bytes;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    // Make folders writable again first, in case a test took the permission away.
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links and so does chmod, so without the link check a link to /usr
        // would change the mode of /usr. The mode is set before the iterator steps into the
        // folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path.c_str(), 0755);
    // The error code form does not throw on a failed removal, which matters because a destructor
    // calls this.
    fs::remove_all(path, ec);
}

bool exists(const std::string& path) {
    struct stat st {};
    // lstat also finds a link whose target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace testsupport
