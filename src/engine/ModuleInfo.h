#pragma once

#include "FolderUrl.h"
#include "Module.h"
#include "platform/PlistValue.h"

#include <string>
#include <vector>

namespace engine {

// What reading a catalogue file gave: the modules, or one message naming what is wrong.
struct CatalogueResult {
    std::vector<Module> modules;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The catalogue and the engine's entry points; static only.
class ModuleInfo {
public:
    // The bundle's CFBundleName, worked out once.
    static const std::string& bundlename();

    // The catalogue, loaded from "<bundlename>Modules.plist" on first use and kept for the
    // run. Main thread only after loading. A catalogue that fails its check ends the
    // program with one message on standard error.
    static std::vector<Module>& modules();

    // Reads and checks a catalogue file.
    static CatalogueResult loadCatalogue(const std::string& path);
    // The checks the code relies on: five entries at least, entry 3 with four categories.
    static std::string checkCatalogue(const std::vector<Module>& modules);

    // Every "file://~/" becomes "file://" + the percent-encoded home folder + "/".
    static std::string wrappUrl(const std::string& text);
    static FolderUrl wrappCusomterUrl(const platform::PlistValue& value);
    static std::vector<FolderUrl> wrappCusomterUrls(const platform::PlistValue& array);
};

}  // namespace engine
