/*
 * Checks the table of languages built from the locale settings and ICU's identifiers, and the scan
 * that finds .lproj folders of unwanted languages inside applications. Table tests set the locale
 * variables first, then build the table and look entries up by identifier. Scan tests run in the
 * LanguageScan fixture, which points the process-wide applications folder at a temporary tree and
 * restores it afterwards. The link between both halves is the enabled flag: an entry with it set
 * is one whose folders count as removable.
 */
#include "engine/LanguageInfo.h"

#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/Locale.h"
#include "platform/Places.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using engine::FolderInfoPtr;
using engine::Language;
using engine::LanguageInfo;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// The locale variables as a language list and LANG alone give them, for the life of the
// result (nullopt unsets one).
ScopedEnv localeEnv(const ScopedEnv::Value& language, const ScopedEnv::Value& lang) {
    // LC_ALL and LC_MESSAGES take precedence over LANG in the usual locale lookup, so they are
    // unset; otherwise the machine's own settings could decide the outcome.
    return ScopedEnv{{"LANGUAGE", language}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", lang}};
}

// The table's entries by identifier (the first folder name without ".lproj").
std::map<std::string, Language> byIdentifier(const std::vector<Language>& table) {
    std::map<std::string, Language> entries;
    for (const Language& language : table) {
        std::string first = language.folders.front();
        // The suffix is six characters long, so "en_GB.lproj" becomes "en_GB". If two entries
        // shared an identifier, emplace would keep the first and hide the second, which is why the
        // uniqueness test counts folder names itself.
        entries.emplace(first.substr(0, first.size() - 6), language);
    }
    return entries;
}

}  // namespace

TEST(LanguageTable, KeptLanguagesFollowThePreferences) {
    struct Case {
        const char* label;
        // An empty optional unsets the variable, which differs from setting it to an empty string.
        std::optional<std::string> language, lang;
        std::vector<std::string> kept, removed;
    };
    // A preference keeps its full tag and its bare language, but no sibling or intermediate form.
    // So en_US keeps en and en_US while en_GB goes, fr does not save fr_CA, and zh_Hans_CN keeps
    // zh but not zh_Hans. English stays in the list even for a German locale.
    const std::vector<Case> cases = {
        {"en-US and fr with the locale en_US", "en_US:fr", "en_US.UTF-8", {"en", "en_US", "fr"}, {"en_GB", "fr_CA"}},
        {"a script keeps the full tag and the language only", "zh_Hans_CN", "C", {"zh", "zh_Hans_CN", "en"},
         {"zh_Hans", "zh_Hant_TW"}},
        {"en is kept whatever the preferences", std::nullopt, "de_DE.UTF-8", {"en", "de", "de_DE"},
         {"en_GB", "fr", "de_AT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The environment is set anew in each round, before the table is built, because the table
        // depends on the variables at that moment.
        ScopedEnv env = localeEnv(c.language, c.lang);
        auto entries = byIdentifier(LanguageInfo::getLanguages());
        for (const std::string& id : c.kept) {
            ASSERT_TRUE(entries.contains(id)) << id;
            // Not enabled means kept: the flag selects a language for removal.
            EXPECT_FALSE(entries.at(id).enabled) << id;
        }
        for (const std::string& id : c.removed) {
            ASSERT_TRUE(entries.contains(id)) << id;
            EXPECT_TRUE(entries.at(id).enabled) << id;
        }
    }
}

TEST(LanguageTable, FolderNamesOfAnIdentifier) {
    struct Case {
        const char* identifier;
        std::vector<std::string> folders;
    };
    // A bare language adds a folder with its English name, as fr gives French.lproj. Identifiers
    // with more parts list themselves, a hyphenated form, and themselves again, so the repeated
    // entry is expected. In the hyphenated form the underscores before script and region change,
    // giving zh-Hant-TW, but the one before the variant stays, giving ca-ES_VALENCIA.
    const std::vector<Case> cases = {
        {"fr", {"fr.lproj", "French.lproj"}},
        {"en_GB", {"en_GB.lproj", "en-GB.lproj", "en_GB.lproj"}},
        {"zh_Hant_TW", {"zh_Hant_TW.lproj", "zh-Hant-TW.lproj", "zh_Hant_TW.lproj"}},
        {"tk_Cyrl", {"tk_Cyrl.lproj", "tk-Cyrl.lproj", "tk_Cyrl.lproj"}},
        {"ca_ES_VALENCIA", {"ca_ES_VALENCIA.lproj", "ca-ES_VALENCIA.lproj", "ca_ES_VALENCIA.lproj"}},
        // No English name: only the identifier's own folder.
        {"md", {"md.lproj"}},
    };
    ScopedEnv env = localeEnv("en_US", "en_US.UTF-8");
    auto entries = byIdentifier(LanguageInfo::getLanguages());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(LanguageInfo::folderNames(c.identifier), c.folders);
        // Which identifiers ICU lists depends on its data, so a table entry is compared when there
        // is one; folderNames works from the identifier alone and is checked for each case.
        if (entries.contains(c.identifier)) {
            EXPECT_EQ(entries.at(c.identifier).folders, c.folders);
        }
    }
    // Extra identifiers are in the table even when ICU does not list them.
    ASSERT_TRUE(entries.contains("tk_Cyrl"));
    ASSERT_TRUE(entries.contains("md"));
}

TEST(LanguageTable, OneEntryPerDistinctIdentifier) {
    ScopedEnv env = localeEnv("en_US", "en_US.UTF-8");
    std::vector<std::string> available = platform::Locale::availableIdentifiers();
    // "gd" is both an extra identifier and one ICU lists.
    ASSERT_NE(std::find(available.begin(), available.end(), "gd"), available.end());

    std::vector<Language> table = LanguageInfo::getLanguages();
    // A multiset keeps repeats, so a language entered twice shows up as a count of 2 instead of
    // vanishing as it would in a map.
    std::multiset<std::string> firsts;
    for (const Language& language : table) firsts.insert(language.folders.front());
    EXPECT_EQ(firsts.count("gd.lproj"), 1u);
    // Removing repeats must not shrink the collection, so equal sizes mean that no first folder
    // name occurs twice anywhere in the table.
    EXPECT_EQ(std::set<std::string>(firsts.begin(), firsts.end()).size(), table.size());
    for (const std::string& id : available) EXPECT_EQ(firsts.count(id + ".lproj"), 1u) << id;
}

TEST(LanguageTable, DisplayNamesInTheCurrentLocaleSorted) {
    struct Case {
        const char* lang;
        std::map<std::string, std::string> names;
    };
    // The same identifiers are named in the language of the locale, while md has no name in either
    // and falls back to its identifier with a prefix.
    const std::vector<Case> cases = {
        {"C", {{"fr", "French"}, {"de", "German"}, {"md", "locale_md"}}},
        {"fr_FR.UTF-8", {{"fr", "français"}, {"de", "allemand"}, {"md", "locale_md"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnv env = localeEnv(std::nullopt, c.lang);
        std::vector<Language> table = LanguageInfo::getLanguages();
        // The comparison is by bytes, not by a locale's collation, so names starting with an
        // accented letter in UTF-8 sort after the ASCII ones.
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                                   [](const Language& a, const Language& b) { return a.displayName < b.displayName; }));
        auto entries = byIdentifier(table);
        for (const auto& [id, name] : c.names) {
            ASSERT_TRUE(entries.contains(id)) << id;
            EXPECT_EQ(entries.at(id).displayName, name) << id;
        }
    }
}

namespace {

// isProgress tells which fields count: path and bytes for a progress report, step for a
// percentage. Keeping both in one list preserves their relative order.
struct Report {
    bool isProgress;
    std::string path;
    std::int64_t bytes;
    float step;
};

// Points the scanner at a fixture applications folder, keeps only English (and US English),
// and records the reports in the order the main queue delivers them.
class LanguageScan : public ::testing::Test {
protected:
    void SetUp() override {
        // Blocks left over from an earlier test would otherwise run during this test's own drain.
        platform::MainQueue::shared().drain();
        saved_ = platform::Places::applicationsFolder();
        apps_ = dir_.mkdir("apps");
        platform::Places::setApplicationsFolder(apps_);
    }
    void TearDown() override {
        platform::Places::setApplicationsFolder(saved_);
        // The queued reports capture the fixture, so they must run while it still exists.
        platform::MainQueue::shared().drain();
    }

    // The nodes come back directly, while the reports wait in the main queue until they are
    // drained here. The scanner gets the APPLICATIONS_PATH constant, yet it reads the folder set
    // in SetUp. A test that scans twice has to clear reports_ in between, since the check after
    // the call expects it empty.
    std::vector<FolderInfoPtr> scan() {
        std::vector<FolderInfoPtr> nodes = LanguageInfo(std::string(LanguageInfo::APPLICATIONS_PATH))
            .scanApplicationLanguage(
                [this](const std::string& path, std::int64_t bytes) { reports_.push_back({true, path, bytes, 0}); },
                [this](float step) { reports_.push_back({false, {}, 0, step}); });
        // Every report goes through the main queue, none is made on the scanning thread.
        EXPECT_TRUE(reports_.empty());
        // A drained block may post another one, so draining repeats until a pass runs nothing.
        while (platform::MainQueue::shared().drain() > 0) {
        }
        return nodes;
    }

    std::map<std::string, std::int64_t> progressByPath() const {
        std::map<std::string, std::int64_t> out;
        // Bytes reported several times for one path are added up, so the comparison holds for the
        // total and not for the number of reports.
        for (const Report& r : reports_)
            if (r.isProgress) out[r.path] += r.bytes;
        return out;
    }

    std::vector<float> steps() const {
        std::vector<float> out;
        for (const Report& r : reports_)
            if (!r.isProgress) out.push_back(r.step);
        return out;
    }

    // Returns sizes by name because the listing order is not fixed, and along the way checks that
    // findex matches each position and that the language folders have no children of their own.
    static std::map<std::string, std::int64_t> childSizes(const FolderInfoPtr& node) {
        std::map<std::string, std::int64_t> out;
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            EXPECT_EQ(node->children[i]->findex, static_cast<std::int64_t>(i));
            EXPECT_TRUE(node->children[i]->children.empty());
            out[node->children[i]->name] = node->children[i]->size;
        }
        return out;
    }

    TempDir dir_;
    std::string apps_;
    std::string saved_;
    std::vector<Report> reports_;
    // Set when the fixture is constructed, so it is in force before SetUp and for the whole test
    // body.
    ScopedEnv env_ = localeEnv("en_US", "en_US.UTF-8");
};

}  // namespace

TEST_F(LanguageScan, ApplicationsWithAndWithoutFindingsAndABlacklistedOne) {
    const std::string res = "Foo.app/share/locale/";
    dir_.writeSized("apps/" + res + "fr.lproj/Main.strings", 100);
    // A removed language inside another one is measured with it, not listed on its own.
    dir_.writeSized("apps/" + res + "fr.lproj/de.lproj/Main.strings", 50);
    dir_.writeSized("apps/" + res + "German.lproj/Main.strings", 30);
    // Hidden folders inside an application are searched, unlike a hidden item at the top level.
    dir_.writeSized("apps/Foo.app/.hidden/pt.lproj/Main.strings", 20);
    dir_.mkdir("apps/" + res + "it.lproj");  // matches but holds nothing
    dir_.writeSized("apps/" + res + "en.lproj/Main.strings", 40);
    dir_.writeSized("apps/" + res + "en_US.lproj/Main.strings", 40);
    dir_.writeSized("apps/" + res + "ja.lproj", 10);  // a file, not a folder
    dir_.writeSized("outside/es.lproj/Main.strings", 70);
    // The link has a removable name and 70 bytes behind it, but links are not followed, so
    // es.lproj must not appear.
    dir_.symlink(dir_ / "outside/es.lproj", "apps/" + res + "es.lproj");
    dir_.writeSized("apps/Xcode.app/fr.lproj/Main.strings", 10);
    dir_.writeSized("apps/Plain.app/en.lproj/Main.strings", 5);
    dir_.writeSized("apps/.Hidden.app/fr.lproj/Main.strings", 5);

    std::vector<FolderInfoPtr> nodes = scan();

    ASSERT_EQ(nodes.size(), 1u);
    const FolderInfoPtr& foo = nodes[0];
    EXPECT_EQ(foo->name, "Foo.app");
    EXPECT_EQ(foo->url, apps_ + "/Foo.app");
    EXPECT_EQ(foo->findex, 0);
    // The sum is 150 + 30 + 20: fr.lproj with the 50 bytes nested in it, German.lproj found by its
    // English name, and pt.lproj. The kept en and en_US folders, the plain file and the link add
    // nothing.
    EXPECT_EQ(foo->size, 200);
    EXPECT_EQ(childSizes(foo), (std::map<std::string, std::int64_t>{
                                   {"fr.lproj", 150}, {"German.lproj", 30}, {"pt.lproj", 20}}));

    // Xcode.app only takes its step; the hidden item is not listed at all.
    EXPECT_EQ(progressByPath(), (std::map<std::string, std::int64_t>{{apps_ + "/Foo.app", 200},
                                                                    {apps_ + "/Plain.app", 0}}));
    // The divisor counts Foo, Plain and Xcode but not the hidden application, so each step is one
    // third and the three add up to one.
    EXPECT_EQ(steps(), std::vector<float>(3, 1.0f / 3.0f));
    for (std::size_t i = 0; i < reports_.size(); ++i) {
        if (reports_[i].isProgress) {
            // Stops before reading past the end if the last report is a progress report, which
            // would itself break the pairing.
            ASSERT_LT(i + 1, reports_.size());
            EXPECT_FALSE(reports_[i + 1].isProgress) << "a progress report is followed by its step";
        }
    }
}

// Suite is one top-level item, so the languages of both its applications are gathered under it, 10
// + 20 = 30 bytes. The linked application gives no node, but it still reports 0 bytes and takes
// its third of the progress.
TEST_F(LanguageScan, GroupFoldersAreOneNodeAndLinkedApplicationsAreNotEntered) {
    dir_.writeSized("apps/Suite/One.app/fr.lproj/Main.strings", 10);
    dir_.writeSized("apps/Suite/Two.app/de.lproj/Main.strings", 20);
    dir_.writeSized("apps/Other.app/French.lproj/Main.strings", 7);
    dir_.writeSized("elsewhere/Real.app/fr.lproj/Main.strings", 9);
    dir_.symlink(dir_ / "elsewhere/Real.app", "apps/Linked.app");

    std::vector<FolderInfoPtr> nodes = scan();

    ASSERT_EQ(nodes.size(), 2u);
    std::map<std::string, FolderInfoPtr> byName;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->findex, static_cast<std::int64_t>(i));
        byName[nodes[i]->name] = nodes[i];
    }
    ASSERT_TRUE(byName.contains("Suite"));
    ASSERT_TRUE(byName.contains("Other.app"));
    EXPECT_EQ(byName["Suite"]->size, 30);
    EXPECT_EQ(childSizes(byName["Suite"]), (std::map<std::string, std::int64_t>{{"fr.lproj", 10}, {"de.lproj", 20}}));
    EXPECT_EQ(byName["Other.app"]->size, 7);
    EXPECT_EQ(progressByPath(), (std::map<std::string, std::int64_t>{
                                    {apps_ + "/Suite", 30}, {apps_ + "/Other.app", 7}, {apps_ + "/Linked.app", 0}}));
    EXPECT_EQ(steps(), std::vector<float>(3, 1.0f / 3.0f));
}

TEST_F(LanguageScan, NothingToListGivesNoReports) {
    struct Case {
        const char* label;
        bool exists;
    };
    for (const Case& c : {Case{"empty folder", true}, Case{"missing folder", false}}) {
        SCOPED_TRACE(c.label);
        // Replaces the folder from SetUp for the rest of the test; TearDown puts the saved one
        // back.
        if (!c.exists) platform::Places::setApplicationsFolder(dir_ / "missing");
        reports_.clear();
        EXPECT_TRUE(scan().empty());
        EXPECT_TRUE(reports_.empty());
    }
}

// The walk stops at a matching folder: de.lproj lies inside fr.lproj, so a single line is printed
// although both names are in the set. The url ends in a slash because it names a folder.
TEST_F(LanguageScan, RemovalWalksOnlyPrint) {
    dir_.writeSized("apps/Foo.app/fr.lproj/de.lproj/Main.strings", 5);
    dir_.writeSized("apps/Foo.app/en.lproj/Main.strings", 5);
    LanguageInfo::NameSet names;
    names.names = {"fr.lproj", "de.lproj"};

    ::testing::internal::CaptureStdout();
    LanguageInfo::processDirectory(apps_, names);
    std::string out = ::testing::internal::GetCapturedStdout();

    const std::string expected = "remove url " + platform::FileUrl::fromPath(apps_ + "/Foo.app/fr.lproj/") + "\n";
    EXPECT_EQ(out, expected);

    // The same over the applications folder with the table's removed languages.
    ::testing::internal::CaptureStdout();
    // With the fixture's en_US locale, the table marks French for removal and keeps English, so
    // the output matches the hand-made set.
    LanguageInfo(std::string(LanguageInfo::APPLICATIONS_PATH)).doRemoveLanguages();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
    // The file is still there after both walks, which shows that they print and delete nothing.
    EXPECT_TRUE(std::filesystem::exists(apps_ + "/Foo.app/fr.lproj/de.lproj/Main.strings"));
}
