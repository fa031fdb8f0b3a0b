#pragma once

#include "platform/PlistValue.h"
#include "support/TempDir.h"

#include <string>

namespace looktest {

// A bundle folder of the test's own, with the real bundle's name, that the lookups read
// while the object lives; the build tree's bundle comes back afterwards.
class FixtureBundle {
public:
    FixtureBundle();
    ~FixtureBundle();
    FixtureBundle(const FixtureBundle&) = delete;
    FixtureBundle& operator=(const FixtureBundle&) = delete;

    // Writes "<bundlename><suffix>.plist" ("Setting", "UI") as XML.
    void writePlist(const std::string& suffix, const platform::PlistValue& value) const;
    void writeRaw(const std::string& suffix, const std::string& bytes) const;
    void remove(const std::string& suffix) const;
    const std::string& path() const { return folder_.path(); }

private:
    std::string previousRoot_;
    testsupport::TempDir folder_;
};

}  // namespace looktest
