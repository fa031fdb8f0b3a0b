#pragma once

#include "Category.h"
#include "EngineCallbacks.h"
#include "FolderUrl.h"
#include "Module.h"
#include "platform/PlistValue.h"

#include <cstdint>
#include <optional>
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

    // Reads and checks the bundle's catalogue; on failure `error` is the one whole message.
    static CatalogueResult loadBundleCatalogue();
    // Reads and checks a catalogue file; its own folder is the resources folder that
    // entry 4's page address is resolved against.
    static CatalogueResult loadCatalogue(const std::string& path);
    // The checks the code relies on: five entries at least, entry 3 with four categories,
    // known tabs, entry 4's page address resolving against the resources folder, and each
    // Trash category naming "files" folders of trash folders as "Children" places.
    static std::string checkCatalogue(const std::vector<Module>& modules, const std::string& resourceFolder);

    // The more-tools page's address from entry 4's description: an address with a scheme as
    // it stands; any other text is a percent-encoded path below the resources folder, without
    // "." or ".." segments, query or fragment, given back as a "file://" URL. Only the text is
    // checked here; the catalogue check also wants a file address to name a regular file.
    static std::optional<std::string> pageAddress(const std::string& description, const std::string& resourceFolder);

    // Every "file://~/" becomes "file://" + the percent-encoded home folder + "/".
    static std::string wrappUrl(const std::string& text);
    static FolderUrl wrappCusomterUrl(const platform::PlistValue& value);
    static std::vector<FolderUrl> wrappCusomterUrls(const platform::PlistValue& array);

    // --- Scanning. Called on the main thread; returns at once. One background task per
    // category (one for the large-and-old-files module at position 3); every report, each
    // category's write-back and the single `done` arrive on the main queue. `showPercent`
    // gets the module's running fraction.
    static void scan(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done);
    // Scanners of one category's working copy; `showPercent` takes increments adding up to 1.
    static void scanFolder(Category& category, const Progress& progress, const ShowPercent& showPercent);
    static void scanLanguage(Category& category, const Progress& progress, const ShowPercent& showPercent);
    // The "Trash" kind, whose places are the "files" folders of trash folders: their entries,
    // as the folder scanner lists them, then the records in each trash folder's "info" folder
    // whose entry is gone, so they can be cleaned too.
    static void scanTrash(Category& category, const Progress& progress, const ShowPercent& showPercent);
    // The record of a trashed entry: "T/info/NAME.trashinfo" for the entry "T/files/NAME",
    // when filesFolder is "T/files" (without a trailing "/"); nullopt for any other path.
    static std::optional<std::string> trashRecordOf(const std::string& path, const std::string& filesFolder);
    // The trash folder "T" of the "files" folder "T/files"; empty for any other folder.
    static std::string trashFolderOf(const std::string& filesFolder);

    // --- Tick states. Main thread only.
    // 0 for no nodes or all 0, 1 for all 1, else -1.
    static CheckState calculateParentState(const std::vector<FolderInfoPtr>& files);
    // Writes a tick into the catalogue and derives the parents' states. An absent index
    // leaves its level unaddressed; -1 addresses the whole level. Positions outside the
    // current lists change nothing.
    static void updateState(CheckState state, std::int64_t moduleIndex, std::int64_t categoryIndex,
                            std::optional<std::int64_t> fileIndex = std::nullopt,
                            std::optional<std::int64_t> childrenIndex = std::nullopt);

    // --- Cleaning. Called on the main thread; returns at once. Deletes the ticked items of
    // the module's categories on one background task; reports, catalogue updates and `done`
    // arrive on the main queue.
    static void cleanModule(std::int64_t moduleIndex, Progress progress, ShowPercent showPercent, Done done);
    // The paths of a category's places, without trailing "/"; addresses that name no path
    // are left out.
    static std::vector<std::string> placesOf(const Category& category);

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
