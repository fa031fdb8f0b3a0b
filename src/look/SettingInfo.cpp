/*
 * Loads a flat property list of texts into a map and answers single lookups from it. valueOf
 * builds the whole table for one key, so a caller that wants several does better to call
 * AllSettings once.
 */
#include "look/SettingInfo.h"

#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

namespace look {

SettingInfo::Table SettingInfo::AllSettings() {
    Table table;
    auto path = platform::Bundle::pathForResource(engine::ModuleInfo::bundlename() + "Setting", "plist");
    if (!path) return table;
    platform::PlistResult file = platform::PropertyList::readFile(*path);
    const platform::PlistDictionary* entries = file.ok() ? file.value.dictionary() : nullptr;
    if (!entries) return table;
    for (const auto& [key, value] : *entries) {
        // valueOf can't tell an entry skipped here from an absent key.
        if (const std::string* text = value.text()) table[key] = *text;
    }
    return table;
}

std::string SettingInfo::valueOf(const std::string& key) {
    Table table = AllSettings();
    auto found = table.find(key);
    return found == table.end() ? std::string() : found->second;
}

}  // namespace look
