/*
 * Maps resource names to regular files in one process-wide folder and reads Info.plist from there.
 * The folder is searched for on the first root() call and kept until setRoot() replaces it, with a
 * mutex around both. infoDictionary() is readInfoDictionary() with the error dropped.
 */
#include "platform/Bundle.h"

#include "platform/PropertyList.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex bundleMutex;
// Never destroyed: tasks still running while the program exits read it.
std::string& configuredRoot() {
    static std::string* root = new std::string;
    return *root;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string exe(buffer, static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// $DUSTPAN_BUNDLE when set, else <prefix>/share/dustpan beside <prefix>/bin/dustpan; the build
// tree has the same layout, so nothing of it is compiled in.
std::string findRoot() {
    if (const char* configured = std::getenv("DUSTPAN_BUNDLE"); configured && configured[0] != '\0')
        return configured;
    // A binary in /opt/x/bin gives a path starting "/opt/x/bin/../"; the ".." stays in and is
    // resolved when a file is opened.
    return executableFolder() + "/../" DUSTPAN_INSTALL_DATADIR "/dustpan";
}

}  // namespace

std::string Bundle::root() {
    std::lock_guard lock(bundleMutex);
    // Empty means not searched yet, so setRoot("") brings the search back. findRoot() runs with
    // the lock held and must not call root(), as the mutex is not recursive.
    if (configuredRoot().empty()) configuredRoot() = findRoot();
    return configuredRoot();
}

void Bundle::setRoot(std::string folder) {
    std::lock_guard lock(bundleMutex);
    configuredRoot() = std::move(folder);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) {
    // With a slash refused, the name can't lead into another folder.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    std::string path = root() + "/" + name;
    if (!type.empty()) path += "." + type;
    if (!isFile(path)) return std::nullopt;
    return path;
}

PlistValue Bundle::infoDictionary() {
    PlistResult result = readInfoDictionary();
    return result.ok() ? result.value : PlistValue();
}

PlistResult Bundle::readInfoDictionary() {
    auto path = pathForResource("Info", "plist");
    if (!path) return {{}, root() + "/Info.plist is missing"};
    PlistResult result = PropertyList::readFile(*path);
    // A file that parses but has another kind of value at its top is reported as an error too.
    if (result.ok() && !result.value.isDictionary()) return {{}, *path + " holds no dictionary"};
    return result;
}

}  // namespace platform
