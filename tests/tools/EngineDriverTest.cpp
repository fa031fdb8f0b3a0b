/*
 * Builds a throwaway home and bundle, runs the engine driver on them as a child process, and
 * checks both its printed lines and what is left on disk. Small helpers shape the module catalogue
 * as property-list values, which the test writes into the bundle before any run. The driver then
 * runs twice: a plain scan to learn the folder's listing order, and a scan with ticks and a clean.
 * The second run uses an index taken from the first, so nothing may change in the home between
 * them.
 */
#include "platform/PropertyList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using testsupport::exists;
using testsupport::TempDir;

namespace {

// Goes through the shell, so paths in `command` need their own quoting. Only standard output is
// captured; a pipe that can't be opened gives an empty string.
std::string run(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // Closed after reading to the end, so the child isn't cut off while writing. A nonzero status
    // fails the test but still returns the text.
    EXPECT_EQ(::pclose(pipe), 0) << out;
    return out;
}

// The more-tools entry's description must be an address; "about:blank" needs no page file.
PlistValue module(const std::string& tab, PlistArray categories = {}) {
    const char* description = tab == "moreTool" ? "about:blank" : "D";
    return PlistDictionary{{"title", tab}, {"image", "I"}, {"tab", tab}, {"description", description},
                           {"features", PlistArray{}}, {"categories", std::move(categories)}};
}

// Puts `places` beside the title in the same dictionary, under "url" for one folder or "urls" for
// several; an empty one leaves the category without folders.
PlistValue category(const std::string& title, PlistDictionary places) {
    PlistDictionary d{{"title", title}, {"image", "I"}, {"description", "D"}};
    for (auto& p : places) d.push_back(std::move(p));
    return d;
}

PlistValue place(const std::string& url, const std::string& type) {
    return PlistDictionary{{"url", url}, {"type", type}, {"checked", 0}};
}

TEST(EngineDriver, ScanTickAndCleanAFixtureHome) {
    TempDir home, bundle;
    home.write(".cache/appA/blob", std::string(100, 'a'));
    home.write(".cache/appB/blob", std::string(50, 'b'));
    home.write(".local/share/Trash/files/old.txt", std::string(30, 't'));
    home.write(".local/share/Trash/info/old.txt.trashinfo", std::string(20, 'i'));
    home.write("Documents/keep.txt", "precious");

    PlistArray large{category("L0", {}), category("L1", {}), category("L2", {}), category("L3", {})};
    PlistArray junk{
        category("User Caches", {{"url", place("file://~/.cache/", "Children")}}),
        category("Trash", {{"urls", PlistArray{place("file://~/.local/share/Trash/files/", "Children"),
                                               place("file://~/.local/share/Trash/info/", "Children")}}}),
    };
    // Order counts: `--module 1` picks the second entry, the one holding `junk`.
    PlistArray catalogue{module("dashboard"), module("systemJunkOverview", junk), module("applicationJunkOverview"),
                         module("largeAndOldFileOverview", large), module("moreTool")};
    bundle.write("Info.plist", platform::PropertyList::toXml(PlistDictionary{{"CFBundleName", "Dustpan"}}));
    bundle.write("DustpanModules.plist", platform::PropertyList::toXml(catalogue));

    testsupport::ScopedHome scoped(home.path());
    const std::string driver = std::string(DUSTPAN_ENGINE_DRIVER) + " --bundle '" + bundle.path() + "' --module 1";
    // The folder lists its children in the file system's order: find appA's position first.
    std::string listing = run(driver);
    // The closing quote limits the match to the folder's own JSON path, not the blob inside it.
    std::size_t a = listing.find(home.path() + "/.cache/appA\"");
    std::size_t b = listing.find(home.path() + "/.cache/appB\"");
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << listing;
    const std::string appA = a < b ? "0" : "1";

    // The first tick sets state 1 on appA alone; the second passes -1 for file and child and
    // covers the whole Trash category.
    std::string out = run(driver + " --tick 1,0," + appA + " --tick 1,1,-1,-1 --clean");

    std::size_t cleanAt = out.find("\nclean\n");
    ASSERT_NE(cleanAt, std::string::npos) << out;
    std::string scan = out.substr(0, cleanAt), clean = out.substr(cleanAt);
    EXPECT_NE(scan.find("progress 150 " + home.path() + "/.cache\n"), std::string::npos) << scan;
    EXPECT_NE(scan.find("percent 1.000000\n"), std::string::npos) << scan;
    // The newline after "done" went to `clean` with the split, so `scan` ends without it.
    EXPECT_EQ(scan.substr(scan.size() - 5), "\ndone");
    EXPECT_NE(clean.find("progress 100 " + home.path() + "/.cache/appA\n"), std::string::npos) << clean;
    EXPECT_NE(clean.find("progress 30 " + home.path() + "/.local/share/Trash/files/old.txt\n"), std::string::npos);
    EXPECT_NE(clean.find("progress 20 " + home.path() + "/.local/share/Trash/info/old.txt.trashinfo\n"),
              std::string::npos);
    EXPECT_NE(clean.find("percent 1.000000\ndone\n"), std::string::npos) << clean;

    EXPECT_FALSE(exists(home / ".cache/appA"));
    EXPECT_TRUE(exists(home / ".cache/appB/blob"));
    EXPECT_FALSE(exists(home / ".local/share/Trash/files/old.txt"));
    EXPECT_TRUE(exists(home / "Documents/keep.txt"));

    std::string catalogueJson = clean.substr(clean.find("{\"title\""));
    // With appA gone, appB is at index 0 wherever it was listed before, and the size falls from
    // 150 to 50.
    EXPECT_NE(catalogueJson.find("{\"title\": \"User Caches\", \"state\": -1, \"size\": 50, \"files\": [\n"
                                 "    {\"findex\": 0, \"path\": \"" + home.path() + "/.cache/appB\", \"size\": 50, \"checked\": 0, \"children\": ["),
              std::string::npos)
        << catalogueJson;
    EXPECT_NE(catalogueJson.find("{\"title\": \"Trash\", \"state\": 1, \"size\": 0, \"files\": []}"), std::string::npos)
        << catalogueJson;
}

}  // namespace
