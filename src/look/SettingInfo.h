#pragma once

#include <map>
#include <string>

namespace look {

// The settings table: "<bundlename>Setting.plist", a flat dictionary of texts, read afresh on
// every lookup.
class SettingInfo {
public:
    using Table = std::map<std::string, std::string>;

    // Every text entry of the file; entries of another kind are left out. Empty when the
    // file is missing or unreadable.
    static Table AllSettings();
    // The key's text, or the empty text when the file has none for it.
    static std::string valueOf(const std::string& key);
};

}  // namespace look
