/*
 * Turns the bundle's property-list catalogue into the modules, categories and scan places the
 * engine works on, and refuses one it could not run with. A load goes in one direction: the raw
 * values are checked for keys and kinds, then copied into structs, then the finished modules are
 * checked against the positions and tabs that are relied on. The later steps lean on the earlier
 * ones, so their order matters. Check functions answer with an empty string for success and
 * otherwise with the tail of a sentence, which their callers complete with the place of the fault.
 * The accepted catalogue is one shared, mutable object that lives until the process ends.
 */
#include "engine/ModuleInfo.h"

#include "engine/FolderInfo.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/FileUrl.h"
#include "platform/PathName.h"
#include "platform/PropertyList.h"
#include "platform/ResourceValues.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

using platform::PlistValue;

namespace {

// The texts a module's tab may have; checkCatalogue refuses a catalogue with another one. The
// comparison is with a std::string, so it goes by content and is case-sensitive.
constexpr std::array kTabIdentifiers = {
    "dashboard",          "systemJunkOverview",    "systemJunkDetail",     "applicationJunkOverview",
    "applicationJunkDetail", "largeAndOldFileOverview", "largeAndOldFileDetail", "moreTool"};

// Counted from zero, so a catalogue needs five modules before this index may be used;
// checkCatalogue tests the count first. Its messages spell out "entry 4" and must change along
// with this value.
constexpr std::size_t kPageEntry = 4;

// A missing value or one of another kind reads as empty text, so moduleFrom needs no test of its
// own for texts that may be absent.
std::string textOf(const PlistValue& v) { return v.text() ? *v.text() : std::string(); }

// Checks that the keys the reader takes as required are there, with the right kind.
std::string requireTexts(const PlistValue& dict, std::initializer_list<const char*> keys, const std::string& where) {
    // Stops at the first key that fails. Only the kind is tested: an empty text passes, since the
    // value may legitimately be blank.
    for (const char* key : keys) {
        if (!dict[key].isText()) return where + " has no text \"" + key + "\"";
    }
    return {};
}

std::string checkPlace(const PlistValue& place, const std::string& where) {
    // Other kinds of value read as the empty address; only a place dictionary has required keys.
    if (!place.isDictionary()) return {};
    if (std::string e = requireTexts(place, {"url", "type"}, where); !e.empty()) return e;
    // Required here although wrappCusomterUrl would fall back to 0: a place written as a
    // dictionary has to state its tick explicitly.
    if (!place["checked"].isInteger()) return where + " has no integer \"checked\"";
    return {};
}

// Walks the raw values depth first and returns the first fault, with positions counted from zero:
// a bad second place in the first category of the third module reads "entry 2, category 0, place 1
// has no text "type"". An empty result means that moduleFrom can convert each module.
std::string checkFile(const PlistValue& root) {
    const platform::PlistArray* modules = root.array();
    if (!modules) return "has no array at its root";
    for (std::size_t m = 0; m < modules->size(); ++m) {
        const PlistValue& module = (*modules)[m];
        const std::string where = "entry " + std::to_string(m);
        if (!module.isDictionary()) return where + " is not a dictionary";
        if (std::string e = requireTexts(module, {"title", "image", "tab", "description"}, where); !e.empty()) return e;
        const platform::PlistArray* features = module["features"].array();
        // Unlike "categories", this key is mandatory; an empty array satisfies it.
        if (!features) return where + " has no array \"features\"";
        for (std::size_t f = 0; f < features->size(); ++f) {
            const std::string fwhere = where + ", feature " + std::to_string(f);
            if (!(*features)[f].isDictionary()) return fwhere + " is not a dictionary";
            if (std::string e = requireTexts((*features)[f], {"image", "description"}, fwhere); !e.empty()) return e;
        }
        const platform::PlistArray* categories = module["categories"].array();
        // A module without a category array is accepted here and ends up with an empty list;
        // checkCatalogue later insists on categories for entry 3 alone.
        if (!categories) continue;
        for (std::size_t c = 0; c < categories->size(); ++c) {
            const PlistValue& category = (*categories)[c];
            const std::string cwhere = where + ", category " + std::to_string(c);
            if (!category.isDictionary()) return cwhere + " is not a dictionary";
            if (std::string e = requireTexts(category, {"title", "image", "description"}, cwhere); !e.empty()) return e;
            if (category.contains("url")) {
                if (std::string e = checkPlace(category["url"], cwhere + ", \"url\""); !e.empty()) return e;
            }
            if (const platform::PlistArray* urls = category["urls"].array()) {
                for (std::size_t u = 0; u < urls->size(); ++u) {
                    std::string e = checkPlace((*urls)[u], cwhere + ", place " + std::to_string(u));
                    if (!e.empty()) return e;
                }
            }
        }
    }
    return {};
}

// Expects a dictionary that checkFile has passed. The fallbacks serve the keys it leaves optional:
// "size" and "state" become 0 and "type" becomes "Folder".
Module moduleFrom(const PlistValue& dict) {
    Module module;
    module.title = textOf(dict["title"]);
    module.image = textOf(dict["image"]);
    module.tab = textOf(dict["tab"]);
    module.description = textOf(dict["description"]);
    if (const platform::PlistArray* features = dict["features"].array()) {
        for (const PlistValue& f : *features) module.features.push_back({textOf(f["image"]), textOf(f["description"])});
    }
    if (const platform::PlistArray* categories = dict["categories"].array()) {
        for (const PlistValue& c : *categories) {
            Category category;
            category.title = textOf(c["title"]);
            category.image = textOf(c["image"]);
            category.size = c["size"].integer().value_or(0);
            category.description = textOf(c["description"]);
            // An absent "url" is passed on as empty text, giving a FolderUrl with an empty
            // address, which checkTrash reads as "not set".
            category.url = ModuleInfo::wrappCusomterUrl(c.contains("url") ? c["url"] : PlistValue(std::string()));
            category.urls = ModuleInfo::wrappCusomterUrls(c["urls"].isArray() ? c["urls"] : PlistValue(platform::PlistArray{}));
            category.type = c["type"].text() ? *c["type"].text() : "Folder";
            category.state = c["state"].integer().value_or(0);
            module.categories.push_back(std::move(category));
        }
    }
    return module;
}

}  // namespace

// An empty result means that the information dictionary has no such text. That outcome is kept for
// the run too, and loadBundleCatalogue tests for it before building a file name from it.
const std::string& ModuleInfo::bundlename() {
    // Never destroyed: tasks still running while the program exits read it.
    static const std::string* name = new std::string(textOf(platform::Bundle::infoDictionary()["CFBundleName"]));
    return *name;
}

namespace {

// RFC 3986: a letter, then letters, digits, "+", "-" or ".", up to the first ":".
bool hasScheme(const std::string& text) {
    std::string::size_type colon = text.find(':');
    // The cast to unsigned char is needed because the character tests are undefined for negative
    // values, which bytes above 127 can have in a plain char.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (std::string::size_type i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// A file address must name a regular file (not a link); any other address is taken on trust.
bool resolves(const std::string& address) {
    if (address.rfind("file:", 0) != 0) return true;
    std::optional<std::string> path = platform::FileUrl::toPath(address);
    if (!path) return false;
    std::optional<platform::ResourceValues> values = platform::ResourceValues::read(*path);
    return values && values->isRegularFile;
}

// A Trash category lists trash folders by their "files" folder, whose entries are the rows:
// the clean finds each entry's record from there.
std::string checkTrash(const Category& category) {
    // The result continues the caller's "entry 1, category 2 ", so each message starts with a
    // verb. Other category types pass unexamined.
    if (category.type != "Trash") return {};
    std::vector<const FolderUrl*> places;
    if (!category.url.url.empty()) places.push_back(&category.url);
    for (const FolderUrl& entry : category.urls) places.push_back(&entry);
    if (places.empty()) return "is a Trash without places";
    // The folder scanner takes "url" alone when it is set; the records would then come from
    // more trash folders than the entries.
    if (!category.url.url.empty() && !category.urls.empty()) return "is a Trash with both \"url\" and \"urls\"";
    // Here the list holds either "url" alone or the entries of "urls". Trailing slashes are
    // dropped before the comparison, so "/t/files/" passes like "/t/files", while "/t/myfiles"
    // fails for want of the slash before the name.
    for (const FolderUrl* place : places) {
        std::optional<std::string> path = platform::FileUrl::toPath(place->url);
        if (place->type != "Children" || !path || !platform::withoutTrailingSlashes(*path).ends_with("/files"))
            return "is a Trash whose place \"" + place->url + "\" is no \"files\" folder of a trash folder of type \"Children\"";
    }
    return {};
}

}  // namespace

// The two count checks must stay first: the code below and the message for entry 3 index fixed
// positions without a further bounds test.
std::string ModuleInfo::checkCatalogue(const std::vector<Module>& modules, const std::string& resourceFolder) {
    if (modules.size() < 5) return "holds " + std::to_string(modules.size()) + " entries; it needs at least 5";
    if (modules[3].categories.size() < 4)
        return "entry 3 holds " + std::to_string(modules[3].categories.size()) + " categories; it needs at least 4";
    for (std::size_t m = 0; m < modules.size(); ++m) {
        bool known = false;
        for (const char* tab : kTabIdentifiers) known = known || modules[m].tab == tab;
        if (!known) return "entry " + std::to_string(m) + " names the unknown tab \"" + modules[m].tab + "\"";
    }
    for (std::size_t m = 0; m < modules.size(); ++m) {
        for (std::size_t c = 0; c < modules[m].categories.size(); ++c) {
            if (std::string e = checkTrash(modules[m].categories[c]); !e.empty())
                return "entry " + std::to_string(m) + ", category " + std::to_string(c) + " " + e;
        }
    }
    const std::string& page = modules[kPageEntry].description;
    std::optional<std::string> address = pageAddress(page, resourceFolder);
    if (!address) return "entry 4 names the page \"" + page + "\", which is no address";
    if (!resolves(*address)) return "entry 4 names the page \"" + page + "\", which is no file in " + resourceFolder;
    return {};
}

// Nullopt means that the text can be no address. As an example, "help/a%20b.html" with the folder
// "/res" is decoded to "help/a b.html" and returned as the URL of "/res/help/a b.html".
std::optional<std::string> ModuleInfo::pageAddress(const std::string& description, const std::string& resourceFolder) {
    if (description.empty()) return std::nullopt;
    if (hasScheme(description)) {
        // A scheme with nothing behind it, such as "https:", is refused.
        if (description.back() == ':') return std::nullopt;
        return description;
    }
    // The raw text is tested, so a plain "?" or "#" is refused while an encoded one stays part of
    // the file name.
    if (resourceFolder.empty() || description.front() == '/' || description.find_first_of("?#") != std::string::npos)
        return std::nullopt;
    // Decoded the way a file URL's path is, so "%20" is a space and an encoded NUL is refused.
    std::optional<std::string> relative = platform::FileUrl::toPath("file:///" + description);
    if (!relative) return std::nullopt;
    relative->erase(0, 1);
    // Segments are judged after decoding, so "%2e%2e" is caught as "..". A doubled or trailing
    // slash yields an empty segment and is refused as well; without this loop the result could lie
    // outside the resources folder.
    for (std::string::size_type from = 0;;) {
        std::string::size_type slash = relative->find('/', from);
        std::string segment = relative->substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return platform::FileUrl::fromPath(resourceFolder + "/" + *relative);
}

// The result holds either modules or an error, not both. The error lacks its subject, which
// loadBundleCatalogue puts in front.
CatalogueResult ModuleInfo::loadCatalogue(const std::string& path) {
    platform::PlistResult file = platform::PropertyList::readFile(path);
    if (!file.ok()) return {{}, "cannot be read (" + file.error + ")"};
    if (std::string e = checkFile(file.value); !e.empty()) return {{}, e};
    CatalogueResult result;
    // checkFile has established that the root is an array, so the pointer can be dereferenced
    // without a test.
    for (const PlistValue& dict : *file.value.array()) result.modules.push_back(moduleFrom(dict));
    const std::string::size_type slash = path.rfind('/');
    // "/res/X.plist" gives the folder "/res"; a bare file name gives ".", the current folder.
    result.error = checkCatalogue(result.modules, slash == std::string::npos ? "." : path.substr(0, slash));
    if (!result.ok()) result.modules.clear();
    return result;
}

CatalogueResult ModuleInfo::loadBundleCatalogue() {
    CatalogueResult result;
    // The catalogue's name comes from the information file: when that is what fails, say so.
    if (bundlename().empty()) {
        platform::PlistResult info = platform::Bundle::readInfoDictionary();
        result.error = "Dustpan cannot start: " +
                       (info.ok() ? platform::Bundle::root() + "/Info.plist has no text \"CFBundleName\"" : info.error);
        return result;
    }
    const std::string name = bundlename() + "Modules";
    std::optional<std::string> path = platform::Bundle::pathForResource(name, "plist");
    if (!path)
        result.error = "is missing: no " + name + ".plist in " + platform::Bundle::root();
    else
        result = loadCatalogue(*path);
    // Completes both kinds of failure: with a path found, the message names it before the fault;
    // without one, the text runs straight on to "is missing".
    if (!result.ok())
        result.error = "Dustpan cannot start: the module catalogue " + (path ? *path + " " : std::string()) + result.error;
    return result;
}

// The initialiser runs once, and threads arriving during it wait for it. Callers get the live
// catalogue, not a copy, so their changes are seen by everyone who calls later.
std::vector<Module>& ModuleInfo::modules() {
    static std::vector<Module>* catalogue = [] {
        CatalogueResult result = loadBundleCatalogue();
        if (!result.ok()) {
            std::fprintf(stderr, "%s\n", platform::Console::escaped(result.error).c_str());
            std::exit(EXIT_FAILURE);
        }
        return new std::vector<Module>(std::move(result.modules));
    }();
    return *catalogue;
}

std::string ModuleInfo::wrappUrl(const std::string& text) {
    static constexpr std::string_view shorthand = "file://~/";
    std::string::size_type at = text.find(shorthand);
    if (at == std::string::npos) return text;
    const std::string home = "file://" + platform::FileUrl::encodePath(FolderInfo::getUserHomeDirectory()) + "/";
    std::string out;
    std::string::size_type from = 0;
    // The search resumes in the source text behind each match, so the inserted home address is not
    // itself searched and the loop ends.
    for (; at != std::string::npos; at = text.find(shorthand, from)) {
        out.append(text, from, at - from);
        out += home;
        from = at + shorthand.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Plain text gives a place of type "Folder" with tick 0; a dictionary can set both. A value of
// another kind gives an empty address.
FolderUrl ModuleInfo::wrappCusomterUrl(const PlistValue& value) {
    if (const std::string* s = value.text()) return FolderUrl(wrappUrl(*s));
    if (value.isDictionary()) {
        const std::string* type = value["type"].text();
        return FolderUrl(wrappUrl(textOf(value["url"])), type ? *type : "Folder", value["checked"].integer().value_or(0));
    }
    return FolderUrl("");
}

std::vector<FolderUrl> ModuleInfo::wrappCusomterUrls(const PlistValue& array) {
    std::vector<FolderUrl> out;
    const platform::PlistArray* items = array.array();
    if (!items) return out;
    bool allTexts = true, allDictionaries = true;
    for (const PlistValue& item : *items) {
        allTexts = allTexts && item.isText();
        allDictionaries = allDictionaries && item.isDictionary();
    }
    // The array must be of one kind: texts mixed with dictionaries, or an item of a third kind,
    // give no places at all. An empty array passes this test and yields an empty list.
    if (!allTexts && !allDictionaries) return out;
    for (const PlistValue& item : *items) out.push_back(wrappCusomterUrl(item));
    return out;
}

}  // namespace engine
