#pragma once

#include "support/TempDir.h"

#include <string>

namespace guitest {

// A copy of the build tree's bundle folder that the lookups read while the object lives,
// so a test can change a setting or a theme entry; the previous bundle comes back afterwards.
class BundleCopy {
public:
    BundleCopy();
    ~BundleCopy();
    BundleCopy(const BundleCopy&) = delete;
    BundleCopy& operator=(const BundleCopy&) = delete;

    // Sets one text entry of the settings file.
    void setSetting(const std::string& key, const std::string& value) const;
    const std::string& path() const { return folder_.path(); }

private:
    std::string previousRoot_;
    testsupport::TempDir folder_;
};

}  // namespace guitest
