#pragma once

#include <string>
#include <vector>

namespace engine {

// One language of the localization table: the folder names an application may hold it under
// (each ending in ".lproj", repeats kept), its name for display, and whether its folders are
// to be found because the user does not keep the language.
struct Language {
    std::vector<std::string> folders;
    std::string displayName;
    bool enabled = false;
};

}  // namespace engine
