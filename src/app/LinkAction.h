#pragma once

#include <QUrl>

#include <optional>
#include <string>

namespace app {

// Opens the address a settings entry holds in the default browser.
class LinkAction {
public:
    // The address an entry holds: an absolute address as written, or a page named relative to
    // the resources folder (as the more-tools page is), which must be a file there. nullopt
    // for an empty value and for one that is neither.
    static std::optional<QUrl> address(const std::string& settingsKey);
    // Opens address(settingsKey); without one it opens and prints nothing. "successfully
    // opened" goes to the console when the desktop opened it.
    static bool open(const std::string& settingsKey);
};

}  // namespace app
