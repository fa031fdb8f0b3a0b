/*
 * Redirects bundle lookups to a temporary folder that starts with just an Info.plist, and writes
 * or removes property lists named after the bundle. writePlist serialises its value and hands it
 * to writeRaw, which takes any bytes, so a test can also plant a malformed file.
 */
#include "LookFixture.h"

#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include <cstdio>

namespace looktest {

FixtureBundle::FixtureBundle() : previousRoot_(platform::Bundle::root()) {
    // The bundle name is read once from the real bundle; make sure that happened first.
    (void)engine::ModuleInfo::bundlename();
    folder_.write("Info.plist", platform::PropertyList::toXml(platform::PlistDictionary{
                                    {"CFBundleName", platform::PlistValue(engine::ModuleInfo::bundlename())}}));
    platform::Bundle::setRoot(folder_.path());
}

FixtureBundle::~FixtureBundle() { platform::Bundle::setRoot(previousRoot_); }

void FixtureBundle::writePlist(const std::string& suffix, const platform::PlistValue& value) const {
    writeRaw(suffix, platform::PropertyList::toXml(value));
}

void FixtureBundle::writeRaw(const std::string& suffix, const std::string& bytes) const {
    folder_.write(engine::ModuleInfo::bundlename() + suffix + ".plist", bytes);
}

void FixtureBundle::remove(const std::string& suffix) const {
    // The result is ignored, so removing a file that isn't there is no error.
    std::remove((folder_ / (engine::ModuleInfo::bundlename() + suffix + ".plist")).c_str());
}

}  // namespace looktest
