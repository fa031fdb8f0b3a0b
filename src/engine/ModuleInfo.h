#pragma once

#include "Category.h"
#include "EngineCallbacks.h"
#include "FolderUrl.h"
#include "Module.h"
#include "platform/PlistValue.h"

#include <cstdint>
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

    // --- Scanners. Each runs on the calling background thread and posts every report to the
    // main queue; percent reports are increments that add up to at most 1.

    // Limits of the large-and-old-files scan: ages in seconds before the scan's start, sizes
    // in bytes; every test is strict.
    static constexpr std::int64_t ONE_YEAR_SECONDS = 31536000;
    static constexpr std::int64_t THIRTY_DAYS_SECONDS = 2592000;
    static constexpr std::int64_t MIN_FILE_SIZE = 5242880;
    static constexpr std::int64_t LARGE_FILE_SIZE = 104857600;

    // One walk of the home folder fills categories 0 to 3 (over 100 MiB, over 5 MiB up to
    // 100 MiB, older than a year, older than 30 days) afresh and returns the list; any
    // further categories are returned unchanged. The home folder's Library folder is not
    // visited. A file in a date category goes into a size category as a distinct copy.
    static std::vector<Category> scanLargeAndOldFile(std::vector<Category> categories, const Progress& progress,
                                                     const ShowPercent& showPercent);
    // A folder of device backups: one node per non-hidden entry, named from its Info.plist
    // ("Display Name", "--", "Product Name"); the category's size is the whole folder's.
    static void scaniTunes(Category& category, const Progress& progress, const ShowPercent& showPercent);
    // The mail store: the attachment files below the account folders that its
    // PersistenceInfo.plist names in the current version folder.
    static void scanMailAttachments(Category& category, const Progress& progress, const ShowPercent& showPercent);
};

}  // namespace engine
