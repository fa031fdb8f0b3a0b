/*
 * Builds a table of locale identifiers, marks those outside the user's preferences, and searches
 * applications for folders bearing the marked languages' names. The table becomes a name set that
 * drives two paths: a scan that turns matches into sized nodes, and a dry run that prints their
 * addresses. A scan lists the applications first, because the percent step needs their count, and
 * then walks them one after another, reading on walk threads and gathering on the calling thread.
 * The name set is built before the walks and only read during them, so the threads share it
 * without a lock.
 */
#include "engine/LanguageInfo.h"

#include "platform/Console.h"
#include "platform/MainCallback.h"
#include "platform/FileUrl.h"
#include "platform/Locale.h"
#include "platform/ParallelWalk.h"
#include "platform/PathName.h"
#include "platform/Places.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>

namespace engine {

using platform::WalkAction;
using platform::WalkEntry;

// Entries are compared by their whole name: "XAMPP" is passed over, while "XAMPP2" would be
// scanned.
const std::vector<std::string>& LanguageInfo::BLACK_LIST = *new const std::vector<std::string>{"Xcode.app", "XAMPP"};

namespace {

// Languages that applications ship folders for but that ICU may not list.
const char* const kExtraIdentifiers[] = {
    "ach", "an", "ast", "ay", "bi", "co", "fur", "gd", "gn", "ia", "jv", "ku", "la", "mi", "md", "no",
    "oc", "qu", "sa", "sd", "se", "su", "tet", "tk_Cyrl", "tl", "tlh", "tt", "wa", "yi", "zh_CN", "zh_TW",
};

// Cuts at each separator and keeps empty parts, so even an empty text yields one element and
// keptLanguages can call front() without a check. "zh-Hans-CN" gives "zh", "Hans" and "CN".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        // After a trailing separator start equals the text's length, which find and substr both
        // accept; the last part is then empty.
        start = end + 1;
    }
}

// The identifiers whose folders stay: each preferred language and its first part, English,
// and the current locale with its language.
std::unordered_set<std::string> keptLanguages(const platform::Locale& current) {
    std::unordered_set<std::string> kept;
    for (const std::string& tag : platform::Locale::preferredLanguages()) {
        std::vector<std::string> parts = split(tag, '-');
        kept.insert(parts.front());
        // Preferred tags are split at dashes, but compound identifiers in the table use
        // underscores and are matched exactly, so the parts are rejoined: "pt-BR" adds both "pt"
        // and "pt_BR".
        if (parts.size() > 1) {
            std::string joined = parts.front();
            for (std::size_t i = 1; i < parts.size(); ++i) joined += "_" + parts[i];
            kept.insert(std::move(joined));
        }
    }
    // English stays whatever the preferences say. This covers the bare identifier only; "en_GB" is
    // kept just when the preferences or the current locale supply it.
    kept.insert("en");
    kept.insert(current.identifier());
    kept.insert(current.languageCode().value_or(""));
    return kept;
}

}  // namespace

// The identifier's own spelling comes first, then a dashed and an underscored form built from its
// codes. With language "zh", region "CN" and no variant or script, "zh_CN" gives "zh_CN.lproj",
// "zh-CN.lproj" and "zh_CN.lproj" again; removableFolders later collapses the repeat in its set.
std::vector<std::string> LanguageInfo::folderNames(const std::string& identifier) {
    std::vector<std::string> folders{identifier + ".lproj"};
    platform::Locale locale(identifier);
    auto l = locale.languageCode();
    auto r = locale.regionCode();
    auto v = locale.variantCode();
    auto s = locale.scriptCode();
    auto add = [&folders](const std::string& dashed, const std::string& underscored) {
        folders.push_back(dashed + ".lproj");
        folders.push_back(underscored + ".lproj");
    };
    // The first combination that fits decides, so the tests run from three codes down to two.
    // Testing language and region earlier would swallow the identifiers that also carry a variant
    // or script.
    if (l && r && v) {
        add(*l + "-" + *r + "_" + *v, *l + "_" + *r + "_" + *v);
    } else if (l && r && s) {
        add(*l + "-" + *s + "-" + *r, *l + "_" + *s + "_" + *r);
    } else if (l && r) {
        add(*l + "-" + *r, *l + "_" + *r);
    } else if (l && s) {
        // The last case serves identifiers without a region or script, whose folder may carry the
        // English name of the language, such as "French.lproj" for "fr". The name is asked of a
        // fixed English locale, so it does not change with the user's language.
        add(*l + "-" + *s, *l + "_" + *s);
    } else if (auto english = platform::Locale("en_US_POSIX").localizedString(identifier)) {
        folders.push_back(*english + ".lproj");
    }
    return folders;
}

std::vector<Language> LanguageInfo::getLanguages() {
    const platform::Locale current = platform::Locale::current();
    const std::unordered_set<std::string> kept = keptLanguages(current);

    // The set merges identifiers that appear both in the ICU list and among the extras, so each
    // gets a single table entry.
    std::set<std::string> candidates;
    for (std::string& identifier : platform::Locale::availableIdentifiers()) candidates.insert(std::move(identifier));
    candidates.insert(std::begin(kExtraIdentifiers), std::end(kExtraIdentifiers));

    std::vector<Language> table;
    table.reserve(candidates.size());
    for (const std::string& identifier : candidates) {
        // No string tables ship with the application, so the lookup key is the name.
        std::string displayName = current.localizedString(identifier).value_or("locale_" + identifier);
        // The last field is the enabled flag: true means the identifier is not kept and its
        // folders are to be found.
        table.push_back(Language{folderNames(identifier), std::move(displayName), !kept.contains(identifier)});
    }
    std::sort(table.begin(), table.end(),
              [](const Language& a, const Language& b) { return a.displayName < b.displayName; });
    return table;
}

// Flattens the marked entries into one set, so a walk needs a single lookup per folder name,
// however many languages are marked.
LanguageInfo::NameSet LanguageInfo::removableFolders(const std::vector<Language>& table) {
    NameSet set;
    for (const Language& language : table) {
        if (!language.enabled) continue;
        set.names.insert(language.folders.begin(), language.folders.end());
    }
    return set;
}

std::vector<FolderInfoPtr> LanguageInfo::scanApplicationLanguage(const Progress& progress,
                                                                 const ShowPercent& showPercent) const {
    const std::string folder = platform::withoutTrailingSlashes(platform::Places::applicationsFolder());
    if (folder.empty()) return {};
    // A folder that still ends in a slash, as "/" would, must not get a second one in the reported
    // paths.
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";

    struct Item {
        std::string path;
        bool blacklisted;
    };
    std::vector<Item> items;
    platform::WalkOptions options;
    options.shallow = true;
    options.skipHidden = true;
    platform::DirectoryWalker::walk(folder, options, [&items](WalkEntry& entry) {
        bool blacklisted = std::find(BLACK_LIST.begin(), BLACK_LIST.end(), entry.name()) != BLACK_LIST.end();
        items.push_back({entry.path(), blacklisted});
        return WalkAction::Continue;
    });

    std::vector<FolderInfoPtr> result;
    // With nothing listed no report is posted, and the division below never sees zero.
    if (items.empty()) return result;

    // Every item posts this step exactly once, on whichever branch it leaves the loop, so the
    // steps add up to about 1: four items post 0.25 each.
    const float step = 1.0f / static_cast<float>(items.size());
    auto postStep = [&] { platform::MainCallback::post(showPercent, step); };

    // The table is the same for every application of one scan.
    const NameSet removable = removableFolders(getLanguages());
    for (const Item& item : items) {
        if (item.blacklisted) {
            postStep();
            continue;
        }
        FolderInfoPtr node = calculateLanguage(item.path, removable);
        if (!node) {
            postStep();
            continue;
        }
        // An application without findings is left out of the result but still reported below with
        // size 0. The index is taken before the push, so it equals the node's position in the
        // result.
        if (node->size > 0) {
            node->findex = static_cast<std::int64_t>(result.size());
            result.push_back(node);
        }
        platform::MainCallback::post(progress, prefix + node->name, node->size);
        postStep();
    }
    return result;
}

FolderInfoPtr LanguageInfo::calculateLanguage(const std::string& path) {
    return calculateLanguage(path, removableFolders(getLanguages()));
}

// Searches one application and returns its node even when nothing matched, with no children and
// size 0; null means only that the node itself could not be built.
FolderInfoPtr LanguageInfo::calculateLanguage(const std::string& path, const NameSet& removable) {
    // The application's own children are replaced by the matches, so they are not listed.
    FolderInfoPtr node = FolderInfo::folderInfo(FolderUrl(platform::FileUrl::fromPath(path)), false, {});
    if (!node) return nullptr;

    std::vector<FolderInfoPtr> matches;
    std::int64_t total = 0;
    // The bundle is read on the walk threads; the matches are sized and listed here, in the
    // order one thread walking alone would meet them.
    platform::WalkOptions options;
    options.followRootLink = false;
    platform::ParallelWalk::ordered(
        path, options,
        [&removable](WalkEntry& entry, platform::WalkSink& sink) {
            if (!entry.isDirectory() || !removable.contains(entry.name())) return WalkAction::Continue;
            platform::WalkRecord match;
            // The record carries its item without a type, so the string stored here must be cast
            // back to a string in the callback below.
            match.item = std::make_shared<std::string>(entry.path());
            sink.emit(std::move(match));
            // A matching folder is measured whole; languages nested inside it are not listed again.
            return WalkAction::SkipDescendants;
        },
        [&](platform::WalkRecord& record) {
            // Runs on the calling thread only, so matches and total need no lock.
            const std::string& found = *std::static_pointer_cast<std::string>(record.item);
            std::int64_t size = FolderInfo::getFolderSize(found);
            // A match counts only if it has bytes and its node can be built, which keeps the total
            // equal to the sum of the children: folders of 300 and 200 bytes get indexes 0 and 1
            // and a total of 500.
            if (size > 0) {
                FolderInfoPtr match = FolderInfo::folderInfo(FolderUrl(platform::FileUrl::fromPath(found)), false, {});
                if (match) {
                    match->size = size;
                    match->findex = static_cast<std::int64_t>(matches.size());
                    matches.push_back(std::move(match));
                    total += size;
                }
            }
            return true;
        });
    node->children = std::move(matches);
    node->size = total;
    return node;
}

void LanguageInfo::iterateDirectory(const std::string& path, const Visitor& block, bool followRootLink) {
    platform::WalkOptions options;
    options.followRootLink = followRootLink;
    platform::DirectoryWalker::walk(path, options, block);
}

void LanguageInfo::doRemoveLanguages() const {
    const std::vector<Language> table = getLanguages();
    std::size_t marked = std::count_if(table.begin(), table.end(), [](const Language& l) { return l.enabled; });
    // Only a mixed table leads to a walk. When every entry or no entry is marked, one line is
    // printed and the disk is not touched.
    if (marked == table.size()) {
        platform::Console::line("remove all languages");
    } else if (marked == 0) {
        platform::Console::line("no language");
    } else {
        processDirectory(platform::Places::applicationsFolder(), removableFolders(table));
    }
}

void LanguageInfo::processDirectory(const std::string& path, const NameSet& directories) {
    iterateDirectory(path, [&directories](WalkEntry& entry) {
        if (!entry.isDirectory() || !directories.contains(entry.name())) return WalkAction::Continue;
        platform::Console::line("remove url " + platform::FileUrl::fromPath(entry.path() + "/"));
        // The printed folder stands for its whole content, so matches nested inside it get no line
        // of their own.
        return WalkAction::SkipDescendants;
    });
}

}  // namespace engine
