/*
 * Swaps the process-wide bundle root for a temporary copy of the current bundle and edits the
 * settings file in that copy. The constructor saves the old root, copies the tree and then
 * redirects the lookups; the destructor puts the saved root back, so nested copies must end in
 * reverse order.
 */
#include "guisupport/BundleCopy.h"

#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <filesystem>
#include <fstream>

namespace guitest {

BundleCopy::BundleCopy() : previousRoot_(platform::Bundle::root()) {
    (void)engine::ModuleInfo::bundlename();
    std::filesystem::copy(previousRoot_, folder_.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    platform::Bundle::setRoot(folder_.path());
}

BundleCopy::~BundleCopy() { platform::Bundle::setRoot(previousRoot_); }

void BundleCopy::setSetting(const std::string& key, const std::string& value) const {
    const std::string file = folder_.path() + "/" + engine::ModuleInfo::bundlename() + "Setting.plist";
    // Stays empty when the file can't be read or its root is no dictionary, so the rewritten file
    // then holds just the new entry.
    platform::PlistDictionary table;
    platform::PlistResult read = platform::PropertyList::readFile(file);
    if (read.ok() && read.value.dictionary()) table = *read.value.dictionary();
    bool replaced = false;
    for (auto& [name, entry] : table) {
        if (name == key) {
            entry = platform::PlistValue(value);
            replaced = true;
        }
    }
    if (!replaced) table.emplace_back(key, platform::PlistValue(value));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << platform::PropertyList::toXml(platform::PlistValue(table));
}

}  // namespace guitest
