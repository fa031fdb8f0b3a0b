#pragma once

#include "PlistValue.h"
#include "PropertyList.h"

#include <optional>
#include <string>

namespace platform {

// The folder that holds the application's resources (Info.plist, the catalogue, settings,
// theme, layouts and pictures). Found at run time through $DUSTPAN_BUNDLE or as
// ../share/dustpan from the binary's folder; tests point it at a fixture folder with setRoot.
class Bundle {
public:
    static std::string root();
    static void setRoot(std::string folder);

    // Path of resource "<name>.<type>" in the bundle folder, when such a file exists.
    static std::optional<std::string> pathForResource(const std::string& name, const std::string& type);

    // Info.plist of the bundle folder, read on each call (none when missing or malformed).
    static PlistValue infoDictionary();
    // The same, or an error naming the file and what is wrong with it.
    static PlistResult readInfoDictionary();
};

}  // namespace platform
