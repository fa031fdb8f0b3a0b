#pragma once

#include "EngineCallbacks.h"
#include "FolderInfo.h"
#include "Language.h"
#include "platform/DirectoryWalker.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

// Finds the localization folders of languages the user does not keep inside every
// application of the applications folder (platform::Places::applicationsFolder()).
// The findings are listed only; nothing here deletes.
class LanguageInfo {
public:
    // The applications folder as an address. The scanner reads the real folder from
    // platform::Places, which tests point elsewhere.
    static constexpr std::string_view APPLICATIONS_PATH = "file:///opt";
    // Applications of the applications folder that are never looked into, by name. Never
    // destroyed: scans still running while the program exits read it.
    static const std::vector<std::string>& BLACK_LIST;

    // `root` is kept but plays no part: the applications folder is always the one scanned.
    explicit LanguageInfo(std::string root) : root(std::move(root)) {}

    std::string root;

    // The language table: one entry per locale identifier ICU knows, plus a fixed list of
    // extra ones, sorted by display name. Built anew on each call from the user's language
    // preferences (platform::Locale).
    static std::vector<Language> getLanguages();
    // The folder names under which an application may hold one identifier's language.
    static std::vector<std::string> folderNames(const std::string& identifier);

    // Folder names looked up while walking an application.
    struct NameSet {
        struct Hash {
            using is_transparent = void;
            std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
        };
        std::unordered_set<std::string, Hash, std::equal_to<>> names;
        bool contains(std::string_view name) const { return names.find(name) != names.end(); }
    };
    // The folders of every enabled entry of a table.
    static NameSet removableFolders(const std::vector<Language>& table);

    // One node per application with findings (its children the matching folders, its size
    // their total), in listing order. Runs on the caller's thread; every report is posted to
    // the main queue: per listed item one percent step of 1/count, and, for an application
    // that was looked into, first its path and found bytes.
    std::vector<FolderInfoPtr> scanApplicationLanguage(const Progress& progress,
                                                       const ShowPercent& showPercent) const;

    // The node of one application (a raw byte path) with the folders of removed languages as
    // children; nullptr when its node cannot be built. The application is walked as itself:
    // when it is a link, it is not entered. Reports nothing.
    static FolderInfoPtr calculateLanguage(const std::string& path);
    static FolderInfoPtr calculateLanguage(const std::string& path, const NameSet& removable);

    // Deep walk below a folder, hidden items included, folders before their contents; the
    // block may answer SkipDescendants for a folder. Links below the folder are reported as
    // themselves and never entered; the folder itself may be a link when followRootLink.
    using Visitor = std::function<platform::WalkAction(platform::WalkEntry&)>;
    static void iterateDirectory(const std::string& path, const Visitor& block, bool followRootLink = true);

    // Prints what a removal of the unkept languages in the applications folder would remove;
    // deletes nothing.
    void doRemoveLanguages() const;
    // Prints "remove url " and the address of each folder below `path` named in directories.
    static void processDirectory(const std::string& path, const NameSet& directories);
};

}  // namespace engine
