#pragma once

#include "support/ScopedEnv.h"

#include <ctime>
#include <cstdint>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes away. Helpers build fixture trees relative to it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Each creates missing parent folders and returns the full path.
    std::string mkdir(const std::string& relative) const;
    std::string write(const std::string& relative, const std::string& content = {}) const;
    std::string writeSized(const std::string& relative, std::int64_t size) const;  // sparse
    std::string symlink(const std::string& target, const std::string& relative) const;
    void setMtime(const std::string& relative, std::time_t when) const;
    // A tree of `files` files below `relative`, in folders of every width and depth up to 10
    // levels, with hidden items, links and spread dates, the same for one seed. Returns the
    // bytes of its files and links.
    std::int64_t randomTree(const std::string& relative, int files, unsigned seed = 7) const;

private:
    std::string path_;
};

// Points $HOME at a folder for the life of the object and restores the previous value.
class ScopedHome : public ScopedEnv {
public:
    explicit ScopedHome(const std::string& home) : ScopedEnv("HOME", home) {}
};

// Removes a tree without following links (for fixtures the tests made).
void removeTree(const std::string& path);

// Whether something stands at the path, a link counting as itself.
bool exists(const std::string& path);

}  // namespace testsupport
