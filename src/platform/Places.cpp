#include "platform/Places.h"

#include <mutex>

namespace platform {

namespace {
std::mutex placesMutex;
std::string& applications() {
    static std::string folder = "/opt";
    return folder;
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
