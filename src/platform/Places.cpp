#include "platform/Places.h"

#include <mutex>

namespace platform {

namespace {
std::mutex placesMutex;
// Never destroyed, like every value a background task may read: tasks still running while
// the program exits read it after the statics have gone.
std::string& applications() {
    static std::string* folder = new std::string("/opt");
    return *folder;
}
}  // namespace

std::string Places::applicationsFolder() {
    std::lock_guard lock(placesMutex);
    return applications();
}

void Places::setApplicationsFolder(std::string folder) {
    std::lock_guard lock(placesMutex);
    applications() = std::move(folder);
}

}  // namespace platform
