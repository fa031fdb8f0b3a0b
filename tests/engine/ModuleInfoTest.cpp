/*
 * Builds module catalogues as property lists in memory, writes them to temporary files and loads
 * them through ModuleInfo. The helpers nest: feature() and category() go into module(), module()
 * into catalogue(), and load() writes the result and reads it back. Most tests start from a
 * catalogue that passes the check and change one thing, so an error can be traced to that change.
 * Startup failures end the process and are therefore run as death tests. The last test reads the
 * shipped catalogue and replaces the list kept for the run.
 */
#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/FileUrl.h"
#include "platform/PropertyList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using engine::Category;
using engine::FolderUrl;
using engine::Module;
using engine::ModuleInfo;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using testsupport::TempDir;

namespace {

PlistValue feature() { return PlistDictionary{{"image", "F"}, {"description", "does things"}}; }

// Without withCategories the key is left out altogether, which is a different input from an empty
// array. The description matters for the last entry, where it holds the address of a page.
PlistValue module(const std::string& tab, PlistArray categories, bool withCategories = true,
                  const std::string& description = "D") {
    PlistDictionary d{{"title", "T"}, {"image", "I"}, {"tab", tab}, {"description", description},
                      {"features", PlistArray{feature()}}};
    if (withCategories) d.emplace_back("categories", std::move(categories));
    return d;
}

// The extra fields are put behind the three basic ones, so a test names only what it is about.
PlistValue category(PlistDictionary extra = {}) {
    PlistDictionary d{{"title", "C"}, {"image", "CI"}, {"description", "CD"}};
    for (auto& e : extra) d.push_back(std::move(e));
    return d;
}

// The name has a space on purpose: on disk it is plain, while the catalogue entry writes it as
// %20.
const char* const kPage = "more tools/page.html";

// A catalogue of five entries whose entry 3 has four categories and whose entry 4 names the
// page kPage in the catalogue's folder; entry 1 holds the given categories.
PlistArray catalogue(PlistArray firstCategories) {
    // Four is the number that passes: with three categories in this entry the check refuses the
    // catalogue.
    PlistArray fourCategories{category(), category(), category(), category()};
    return PlistArray{module("dashboard", {}, false), module("systemJunkOverview", std::move(firstCategories)),
                      module("applicationJunkOverview", {}), module("largeAndOldFileOverview", fourCategories),
                      module("moreTool", {}, true, "more%20tools/page.html")};
}

std::string writePlist(const TempDir& dir, const PlistValue& value, const std::string& name = "cat.plist") {
    return dir.write(name, platform::PropertyList::toXml(value));
}

engine::CatalogueResult load(const TempDir& dir, const PlistValue& value) {
    return ModuleInfo::loadCatalogue(writePlist(dir, value));
}

class Catalogue : public ::testing::Test {
protected:
    TempDir dir;
    TempDir home;
    // The home points at a folder of its own, so addresses with ~ expand to a known path. It takes
    // that path from the member above, which must be declared first.
    testsupport::ScopedHome scoped{home.path()};
    // Entry 4 of every catalogue built here names this page, and a catalogue whose page is missing
    // does not load, so the file is written before each test.
    std::string page = dir.write(kPage, "<html></html>");

    // The given fields end up in entry 1, category 0. If the load fails, the error is recorded and
    // an empty Category returned, so the caller can go on without touching an empty list.
    Category firstCategory(PlistDictionary fields) {
        engine::CatalogueResult r = load(dir, catalogue({category(std::move(fields))}));
        EXPECT_TRUE(r.ok()) << r.error;
        return r.ok() ? r.modules[1].categories[0] : Category{};
    }
};

TEST_F(Catalogue, CategoryDefaults) {
    Category c = firstCategory({});
    EXPECT_EQ(c.url.url, "");
    EXPECT_EQ(c.url.type, "Folder");
    EXPECT_EQ(c.url.checked, 0);
    EXPECT_TRUE(c.urls.empty());
    EXPECT_EQ(c.size, 0);
    EXPECT_EQ(c.type, "Folder");
    EXPECT_EQ(c.state, 0);
    EXPECT_TRUE(c.files.empty());

    // A value of the wrong type is passed over without an error: the text "12" gives size 0 and
    // the number 42 an empty url. Values of the right type are kept, even an unusual state of -1.
    Category odd = firstCategory({{"size", "12"}, {"url", 42}, {"state", -1}, {"type", "Mail"}});
    EXPECT_EQ(odd.size, 0);
    EXPECT_EQ(odd.url.url, "");
    EXPECT_EQ(odd.state, -1);
    EXPECT_EQ(odd.type, "Mail");
    EXPECT_EQ(firstCategory({{"size", 4096}}).size, 4096);
}

TEST_F(Catalogue, PlaceEntries) {
    // A place written as plain text gets the type "Folder" and no mark, and ~ becomes the home
    // path.
    Category texts = firstCategory({{"urls", PlistArray{"file:///a/", "file://~/b/"}}});
    ASSERT_EQ(texts.urls.size(), 2u);
    EXPECT_EQ(texts.urls[0].url, "file:///a/");
    EXPECT_EQ(texts.urls[1].url, "file://" + home.path() + "/b/");
    for (const FolderUrl& u : texts.urls) {
        EXPECT_EQ(u.type, "Folder");
        EXPECT_EQ(u.checked, 0);
    }

    // A place written as a dictionary brings its own type and mark, and its address is expanded in
    // the same way.
    PlistValue place = PlistDictionary{{"url", "file://~/Caches/"}, {"type", "Children"}, {"checked", 1}};
    Category dict = firstCategory({{"url", place}});
    EXPECT_EQ(dict.url.url, "file://" + home.path() + "/Caches/");
    EXPECT_EQ(dict.url.type, "Children");
    EXPECT_EQ(dict.url.checked, 1);

    // A list that mixes texts and dictionaries is dropped as a whole, not read in part.
    EXPECT_TRUE(firstCategory({{"urls", PlistArray{"file:///a/", place}}}).urls.empty());
    EXPECT_TRUE(firstCategory({{"urls", PlistArray{}}}).urls.empty());
    // The same place named twice stays twice; duplicates are not merged.
    EXPECT_EQ(firstCategory({{"urls", PlistArray{place, place}}}).urls.size(), 2u);
}

TEST_F(Catalogue, ModulesWithoutCategoriesGetAnEmptyList) {
    PlistArray entries = catalogue({});
    entries[2] = module("applicationJunkOverview", {}, false);
    engine::CatalogueResult r = load(dir, entries);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.modules[0].categories.empty());
    EXPECT_TRUE(r.modules[2].categories.empty());
    EXPECT_EQ(r.modules[4].tab, "moreTool");
    EXPECT_EQ(r.modules[3].categories.size(), 4u);
    ASSERT_EQ(r.modules[1].features.size(), 1u);
    EXPECT_EQ(r.modules[1].features[0].description, "does things");

    PlistDictionary notAnArray = *entries[2].dictionary();
    // A text where an array belongs is treated like a missing key: the module loads with no
    // categories.
    notAnArray.emplace_back("categories", "none");
    entries[2] = notAnArray;
    r = load(dir, entries);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.modules[2].categories.empty());
}

TEST_F(Catalogue, TheCheckNamesWhatIsWrong) {
    struct Case {
        const char* what;
        PlistValue file;
        const char* message;
    };
    PlistArray four = catalogue({});
    four.pop_back();
    PlistArray thin = catalogue({});
    thin[3] = module("largeAndOldFileOverview", {category(), category(), category()});
    PlistArray untitled = catalogue({});
    PlistDictionary noTitle = *untitled[2].dictionary();
    // Removes the title, which module() puts first in the dictionary.
    noTitle.erase(noTitle.begin());
    untitled[2] = noTitle;
    PlistArray badTab = catalogue({});
    badTab[4] = module("elsewhere", {});
    // Unlike a plain text, a place written as a dictionary has to state its type; this one has
    // only an address.
    PlistArray badPlace = catalogue({category({{"url", PlistDictionary{{"url", "file:///x/"}}}})});
    PlistArray badCategory = catalogue({PlistValue("just a text")});
    auto trash = [](PlistArray places) {
        return catalogue({category({{"type", "Trash"}, {"urls", std::move(places)}})});
    };
    auto place = [](const char* url, const char* type) {
        return PlistValue(PlistDictionary{{"url", url}, {"type", type}, {"checked", 0}});
    };
    // The first place would pass by itself. The second names the info folder beside it, and the
    // message must point at that one.
    PlistArray trashRecords = trash({place("file:///t/Trash/files/", "Children"), place("file:///t/Trash/info/", "Children")});
    PlistArray trashAsFolder = trash({place("file:///t/Trash/files/", "Folder")});
    PlistArray trashWithoutPlaces = trash({});
    PlistArray trashBothWays = catalogue({category({{"type", "Trash"},
                                                    {"url", place("file:///t/Trash/files/", "Children")},
                                                    {"urls", PlistArray{place("file:///u/Trash/files/", "Children")}}})});

    // Each message is a part of the full error text. Entries and categories are counted from 0, so
    // "entry 3" is the fourth module.
    const Case cases[] = {
        {"four entries", four, "at least 5"},
        {"entry 3 thin", thin, "entry 3 holds 3 categories"},
        {"no title", untitled, "entry 2 has no text \"title\""},
        {"unknown tab", badTab, "unknown tab \"elsewhere\""},
        {"place without type", badPlace, "category 0, \"url\" has no text \"type\""},
        {"category not a dict", badCategory, "entry 1, category 0 is not a dictionary"},
        {"root not array", PlistDictionary{{"a", 1}}, "no array at its root"},
        {"trash records as a place", trashRecords,
         "entry 1, category 0 is a Trash whose place \"file:///t/Trash/info/\" is no \"files\" folder"},
        {"trash files as one folder", trashAsFolder, "category 0 is a Trash whose place \"file:///t/Trash/files/\""},
        {"trash without places", trashWithoutPlaces, "entry 1, category 0 is a Trash without places"},
        {"trash named both ways", trashBothWays, "category 0 is a Trash with both \"url\" and \"urls\""},
    };
    for (const Case& c : cases) {
        engine::CatalogueResult r = load(dir, c.file);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
        // A refused catalogue gives no modules at all, not even the entries that were in order.
        EXPECT_TRUE(r.modules.empty());
    }
    // A missing or malformed file is reported through the result like any other error, not by an
    // exception that leaves the call.
    EXPECT_FALSE(ModuleInfo::loadCatalogue(dir / "missing.plist").ok());
    EXPECT_FALSE(ModuleInfo::loadCatalogue(dir.write("junk.plist", "<plist><dict><key>")).ok());
}

TEST_F(Catalogue, AnUnusableBundleStopsWithOneMessage) {
    // This style starts the test program anew for each death test instead of carrying on from a
    // bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlistArray four = catalogue({});
    four.pop_back();
    dir.write("Info.plist", platform::PropertyList::toXml(PlistDictionary{{"CFBundleName", "Dustpan"}}));
    // The file name is the bundle name, Dustpan, followed by Modules.plist.
    writePlist(dir, four, "DustpanModules.plist");
    // Both calls run in the child process, so the changed root and the exit do not reach this one.
    EXPECT_EXIT(
        {
            platform::Bundle::setRoot(dir.path());
            ModuleInfo::modules();
        },
        ::testing::ExitedWithCode(1), "module catalogue .*DustpanModules.plist holds 4 entries");

    TempDir empty;
    empty.write("Info.plist", platform::PropertyList::toXml(PlistDictionary{{"CFBundleName", "Dustpan"}}));
    EXPECT_EXIT(
        {
            platform::Bundle::setRoot(empty.path());
            ModuleInfo::modules();
        },
        ::testing::ExitedWithCode(1), "the module catalogue is missing: no DustpanModules.plist in ");
}

TEST_F(Catalogue, ThePageAddressResolvesBelowTheResourcesFolder) {
    const std::string pageUrl = "file://" + platform::FileUrl::encodePath(page);
    const std::string missingUrl = "file://" + platform::FileUrl::encodePath(dir.path()) + "/more%20tools/missing.html";
    // A relative path gives the same address with its space written plainly or as %20, and the
    // file need not exist. Full addresses pass unchanged. Refused with nullopt are dot segments, a
    // double slash, a fragment or query on a relative path, an encoded zero byte, a cut-off escape
    // such as %2, an absolute path, a scheme with nothing after it, and empty text.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"more%20tools/page.html", pageUrl},
        {"more tools/page.html", pageUrl},
        {"more%20tools/missing.html", missingUrl},
        {"https://example.org/tools#top", "https://example.org/tools#top"},
        {"about:blank", "about:blank"},
        {pageUrl, pageUrl},
        {"more%20tools/../more%20tools/page.html", std::nullopt},
        {"./more%20tools/page.html", std::nullopt},
        {"more%20tools//page.html", std::nullopt},
        {"more%20tools/page.html#top", std::nullopt},
        {"more%20tools/page.html?a=1", std::nullopt},
        {"more%20tools/page.html%00", std::nullopt},
        {"more%20tools/page%2", std::nullopt},
        {page, std::nullopt},
        {"mailto:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [description, address] : cases)
        EXPECT_EQ(ModuleInfo::pageAddress(description, dir.path()), address) << description;
    // With no resources folder there is nothing to resolve against, so even a well-formed relative
    // path gives no address.
    EXPECT_EQ(ModuleInfo::pageAddress("more%20tools/page.html", ""), std::nullopt);
}

TEST_F(Catalogue, TheCheckWantsThePageFileItself) {
    // This folder and the link below have names that look like pages. The check wants a regular
    // file, so it refuses both, even though the link leads to a good page.
    dir.mkdir("more tools/folder.html");
    dir.symlink(page, "more tools/link.html");
    // A null message marks a description that must be accepted. The web address is accepted as it
    // is, but a file address is looked up on disk like a relative path.
    const std::pair<std::string, const char*> cases[] = {
        {"more%20tools/page.html", nullptr},
        {"https://example.org/tools", nullptr},
        {"file://" + platform::FileUrl::encodePath(page), nullptr},
        {"more%20tools/missing.html", "which is no file in "},
        {"more%20tools/folder.html", "which is no file in "},
        {"more%20tools/link.html", "which is no file in "},
        {"file://" + dir.path() + "/nothing.html", "which is no file in "},
        {"../page.html", "which is no address"},
    };
    for (const auto& [description, message] : cases) {
        PlistArray entries = catalogue({});
        entries[4] = module("moreTool", {}, true, description);
        engine::CatalogueResult r = load(dir, entries);
        if (!message) {
            EXPECT_TRUE(r.ok()) << description << ": " << r.error;
            continue;
        }
        EXPECT_NE(r.error.find("entry 4 names the page \"" + description + "\", " + message), std::string::npos)
            << description << ": " << r.error;
    }
}

// Without a bundle name there is no catalogue name: the message names the information file.
TEST_F(Catalogue, AMissingOrNamelessInfoFileIsWhatTheMessageNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        std::optional<std::string> info;  // nullopt: no Info.plist
        const char* message;
    };
    const Case cases[] = {
        {"no Info.plist", std::nullopt, "cannot start: .*/Info.plist is missing"},
        {"no CFBundleName", platform::PropertyList::toXml(PlistDictionary{{"CFBundleVersion", "1"}}),
         "cannot start: .*/Info.plist has no text \"CFBundleName\""},
        {"CFBundleName not a text", platform::PropertyList::toXml(PlistDictionary{{"CFBundleName", 7}}),
         "cannot start: .*/Info.plist has no text \"CFBundleName\""},
        {"malformed Info.plist", std::string("<plist><dict><key>"), "cannot start: .*/Info.plist: malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir bundle;
        if (c.info) bundle.write("Info.plist", *c.info);
        // The catalogue itself is in order in every case, so only the information file can be what
        // stops the start.
        writePlist(bundle, catalogue({}), "DustpanModules.plist");
        EXPECT_EXIT(
            {
                platform::Bundle::setRoot(bundle.path());
                ModuleInfo::modules();
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

TEST(WrappUrl, ExpandsOnlyTheExactShorthand) {
    TempDir home;
    // The space, the hash and the percent sign must each be encoded in the expanded address, as
    // %20, %23 and %25.
    std::string spaced = home.mkdir("my home#1%");
    testsupport::ScopedHome scoped(spaced);
    const std::string expanded = "file://" + home.path() + "/my%20home%231%25/";
    // Every occurrence in the text is expanded, so the second case changes twice. The prefix must
    // match exactly: without the scheme, without the slash after ~, or in capitals, the text stays
    // as it is.
    const std::pair<std::string, std::string> cases[] = {
        {"file://~/Library/", expanded + "Library/"},
        {"file://~/a file://~/b", expanded + "a " + expanded + "b"},
        {"~/Library/", "~/Library/"},
        {"file://~Library/", "file://~Library/"},
        {"file:///usr/share/", "file:///usr/share/"},
        {"FILE://~/x", "FILE://~/x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ModuleInfo::wrappUrl(in), out) << in;
}

TEST(ShippedCatalogue, LoadsChecksAndIsKeptForTheRun) {
    EXPECT_EQ(ModuleInfo::bundlename(), "Dustpan");
    std::optional<std::string> path = platform::Bundle::pathForResource("DustpanModules", "plist");
    ASSERT_TRUE(path);
    // Read from the file: other tests in this process may have replaced the loaded list.
    engine::CatalogueResult shipped = ModuleInfo::loadCatalogue(*path);
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    const std::vector<Module>& modules = shipped.modules;
    ASSERT_GE(modules.size(), 5u);
    std::optional<std::string> pageUrl = ModuleInfo::pageAddress(modules[4].description, platform::Bundle::root());
    ASSERT_TRUE(pageUrl) << modules[4].description;
    EXPECT_EQ(*pageUrl, platform::FileUrl::fromPath(platform::Bundle::root() + "/moretools/index.html"));
    // Comparing addresses shows that both calls return the same list, not two equal ones.
    EXPECT_EQ(&ModuleInfo::modules(), &ModuleInfo::modules());
    const std::string home = std::getenv("HOME");
    // Set once any category lies below the home. Without it, a catalogue that had no home places
    // at all would pass the check for leftover ~ as well.
    bool homeExpanded = false;
    for (const Module& m : modules) {
        for (const Category& c : m.categories) {
            EXPECT_EQ(c.state, 0) << c.title;
            EXPECT_EQ(c.url.url.find("~/"), std::string::npos) << c.title;
            homeExpanded = homeExpanded || c.url.url.rfind("file://" + home + "/", 0) == 0;
        }
    }
    EXPECT_TRUE(homeExpanded);
    // The home's Trash by its entries: each entry's record goes with it.
    bool homeTrash = false;
    for (const Category& c : modules[1].categories) {
        if (c.type != "Trash") continue;
        for (const FolderUrl& place : c.urls)
            homeTrash = homeTrash || place.url == "file://" + platform::FileUrl::encodePath(home) + "/.local/share/Trash/files/";
        // The Trash category has one place only, the "files" folder; the records in "info" are not
        // listed as a place of their own.
        EXPECT_EQ(c.urls.size(), 1u);
    }
    EXPECT_TRUE(homeTrash);
    // modules() returns a reference that can be written to. Assigning the list just read gives the
    // next lines a known start, and the changed state must then be seen by a later call.
    ModuleInfo::modules() = modules;
    ModuleInfo::modules()[1].categories[0].state = 1;
    EXPECT_EQ(ModuleInfo::modules()[1].categories[0].state, 1);
}

}  // namespace
