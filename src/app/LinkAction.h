#pragma once

#include <string>

namespace app {

// Opens the address a settings entry holds in the default browser.
class LinkAction {
public:
    // An empty value or one that is not an absolute address opens nothing and prints
    // nothing; "successfully opened" goes to the console when the desktop opened it.
    static bool open(const std::string& settingsKey);
};

}  // namespace app
