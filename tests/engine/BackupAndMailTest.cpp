/*
 * Runs the device backup scan and the mail attachment scan on folders built in temporary
 * directories, and compares the category they fill and the reports they send. A test lays out
 * files and property lists, makes a category for the folder, scans it through runBackups or
 * runMail, and reads the results. Both helpers call collect() after the scan and before the
 * reports are read. Many categories start with a planted finding, so that a scan that replaces the
 * contents can be told from one that leaves them alone: a usable source clears the old findings,
 * an absent or unusable one keeps them and reports a full share of 1.
 */
#include "engine/FolderInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"
#include "platform/PropertyList.h"
#include "support/TempDir.h"
#include "support/WalkReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unistd.h>

using engine::Category;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::FolderUrl;
using engine::ModuleInfo;
using platform::FileUrl;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::PropertyList;
using testsupport::TempDir;
using testsupport::WalkReports;

namespace {

// The added slash marks the URL as a folder, so callers pass the path without one.
Category categoryAt(const std::string& folder, const std::string& type) {
    Category c;
    c.type = type;
    c.url = FolderUrl(FileUrl::fromPath(folder + "/"));
    return c;
}

// A category with the findings of an earlier scan, to see whether a scan replaces them.
Category withEarlierFindings(Category c) {
    // No folder in these tests adds up to 99 bytes, so this size still being there means the scan
    // did not touch the category.
    c.size = 99;
    c.files.push_back(FolderInfo::make({.name = "earlier"}));
    return c;
}

WalkReports runBackups(Category& c) {
    WalkReports r;
    ModuleInfo::scaniTunes(c, r.onProgress(), r.onPercent());
    r.collect();
    return r;
}

WalkReports runMail(Category& c) {
    WalkReports r;
    ModuleInfo::scanMailAttachments(c, r.onProgress(), r.onPercent());
    r.collect();
    return r;
}

// Returns a pointer into c.files, or null when no finding has that URL. It stays valid only while
// the vector is unchanged, so look findings up after the scan.
const FolderInfoPtr* byUrl(const Category& c, const std::string& url) {
    for (const FolderInfoPtr& f : c.files)
        if (f->url == url) return &f;
    return nullptr;
}

// Makes comparisons independent of the order in which a walk finds files. Duplicates collapse in
// the set, so the size checks are what would reveal a file counted twice.
std::set<std::string> urls(const Category& c) {
    std::set<std::string> out;
    for (const FolderInfoPtr& f : c.files) out.insert(f->url);
    return out;
}

// Builds dates from whole seconds, so a date written to a property list and read back can be
// compared exactly.
platform::PlistDate at(std::time_t seconds) { return std::chrono::system_clock::from_time_t(seconds); }

class DeviceBackups : public ::testing::Test {
protected:
    // Must be declared before folder, whose initialiser creates a directory inside it.
    TempDir home;
    std::string folder = home.mkdir(".local/share/MobileSync/Backup");
    // Creates one backup folder and returns its path, which the tests match against a finding's
    // URL. An empty infoPlist means that no Info.plist is written at all.
    std::string backup(const std::string& name, const std::string& infoPlist, std::int64_t payload) {
        std::string path = home.mkdir(".local/share/MobileSync/Backup/" + name);
        if (!infoPlist.empty()) home.write(".local/share/MobileSync/Backup/" + name + "/Info.plist", infoPlist);
        home.writeSized(".local/share/MobileSync/Backup/" + name + "/payload", payload);
        return path;
    }
    // Measures the folder on disk, since the size of an encoded Info.plist is not known in advance
    // and adds to the payload.
    std::int64_t fileSize(const std::string& path) { return FolderInfo::getFolderSize(path); }
};

}  // namespace

TEST_F(DeviceBackups, OneNodePerBackupNamedFromItsInfoPlist) {
    // One list is binary and the other XML, so both encodings have to be read.
    std::string binary = PropertyList::toBinary(PlistValue(PlistDictionary{
        {"Display Name", "Ann"}, {"Product Name", "Phone 12"}, {"Last Backup Date", at(1'600'000'000)}}));
    std::string xml = PropertyList::toXml(PlistValue(PlistDictionary{
        {"Display Name", "Bob"}, {"Product Name", "Tablet"}, {"Last Backup Date", at(1'500'000'000)}}));
    std::string ann = backup("0001", binary, 1000);
    std::string bob = backup("0002", xml, 2000);
    // A loose hidden file: it must give no finding, yet its 300 bytes and its share of the
    // progress still count.
    home.writeSized(".local/share/MobileSync/Backup/.hidden", 300);

    Category c = withEarlierFindings(categoryAt(folder, "iTunes"));
    WalkReports r = runBackups(c);

    // Two findings also prove that the planted one was replaced, not added to.
    ASSERT_EQ(c.files.size(), 2u);
    const FolderInfoPtr* a = byUrl(c, ann);
    const FolderInfoPtr* b = byUrl(c, bob);
    ASSERT_TRUE(a && b);
    EXPECT_EQ((*a)->name, "Ann--Phone 12");
    EXPECT_EQ((*b)->name, "Bob--Tablet");
    EXPECT_EQ((*a)->date, at(1'600'000'000));
    EXPECT_EQ((*b)->date, at(1'500'000'000));
    EXPECT_EQ((*a)->size, fileSize(ann));
    EXPECT_EQ((*b)->size, fileSize(bob));
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const FolderInfoPtr& f = c.files[i];
        // findex repeats the finding's position in the vector, whatever order the folder was read
        // in.
        EXPECT_EQ(f->findex, static_cast<std::int64_t>(i));
        EXPECT_EQ(f->icon, platform::Icon::named("iTunes"));
        EXPECT_FALSE(f->isFolder);
        EXPECT_FALSE(f->hidden);
        EXPECT_EQ(f->checked, 0);
        EXPECT_TRUE(f->children.empty());
    }
    // The whole folder counts, the hidden entry included.
    EXPECT_EQ(c.size, fileSize(ann) + fileSize(bob) + 300);
    // One report for the folder as a whole.
    EXPECT_EQ(r.progress, (std::vector<std::pair<std::string, std::int64_t>>{{folder, c.size}}));
    // Three entries lie in the folder, the two backups and the hidden file, so each is worth a
    // third, including the one that gives no finding.
    ASSERT_EQ(r.percent.size(), 3u);
    for (float p : r.percent) EXPECT_FLOAT_EQ(p, 1.0f / 3.0f);
}

TEST_F(DeviceBackups, MissingKeysAndUnreadableListsGiveTheBareSeparator) {
    // The display name is a number here and counts as absent. The name is built as display name,
    // two dashes, product name, so this one becomes "--Watch".
    std::string productOnly = backup("a", PropertyList::toXml(PlistValue(PlistDictionary{{"Product Name", "Watch"},
                                                                                          {"Display Name", 7}})),
                                     1);
    std::string noInfo = backup("b", "", 1);
    std::string notADictionary = backup("c", PropertyList::toBinary(PlistValue(platform::PlistArray{"x"})), 1);
    std::string garbage = backup("d", "this is no property list", 1);
    // A plain file beside the backups also becomes a finding. It can hold no Info.plist, so it
    // gets the bare name and its own 4096 bytes as size.
    std::string plainFile = home.writeSized(".local/share/MobileSync/Backup/loose", 4096);

    Category c = categoryAt(folder, "iTunes");
    runBackups(c);
    ASSERT_EQ(c.files.size(), 5u);
    EXPECT_EQ((*byUrl(c, productOnly))->name, "--Watch");
    for (const std::string& path : {noInfo, notADictionary, garbage, plainFile}) {
        SCOPED_TRACE(path);
        EXPECT_EQ((*byUrl(c, path))->name, "--");
        // Without a readable backup date the finding gets kDistantPast, so its date is still a
        // defined value.
        EXPECT_EQ((*byUrl(c, path))->date, engine::kDistantPast);
    }
    EXPECT_EQ((*byUrl(c, productOnly))->date, engine::kDistantPast);
    EXPECT_EQ((*byUrl(c, plainFile))->size, 4096);
}

// A hostile Info.plist in the user's home (a NUL inside a text) is unreadable, not an abort.
TEST_F(DeviceBackups, AnInfoFileHoldingANulIsUnreadableNotACrash) {
    // The explicit length of 133 keeps the text whole. Built from the literal alone, the string
    // would stop at the NUL after 63 characters and the test would merely read a truncated list.
    const std::string hostile("<plist version=\"1.0\"><dict><key>Display Name</key><string>Phone\0</string>"
                              "<key>Product Name</key><string>Watch</string></dict></plist>", 133);
    std::string path = backup("a", hostile, 1);
    Category c = categoryAt(folder, "iTunes");
    runBackups(c);
    ASSERT_EQ(c.files.size(), 1u);
    // The name is not "--Watch": one bad text makes the whole list unreadable, even though the
    // product name after it is well formed.
    EXPECT_EQ((*byUrl(c, path))->name, "--");
}

// An empty folder is a valid result and clears the category, with no entries to report a share
// for. A folder that does not exist keeps the earlier findings and reports its whole share in one
// step.
TEST_F(DeviceBackups, EmptyAndMissingFolders) {
    Category empty = withEarlierFindings(categoryAt(folder, "iTunes"));
    WalkReports r = runBackups(empty);
    EXPECT_TRUE(empty.files.empty());
    EXPECT_EQ(empty.size, 0);
    EXPECT_TRUE(r.percent.empty());

    Category missing = withEarlierFindings(categoryAt(home / "nowhere", "iTunes"));
    r = runBackups(missing);
    EXPECT_EQ(r.percent, (std::vector<float>{1.0f}));
    EXPECT_TRUE(r.progress.empty());
    ASSERT_EQ(missing.files.size(), 1u);
    EXPECT_EQ(missing.files[0]->name, "earlier");
    EXPECT_EQ(missing.size, 99);
}

// --- Mail attachments

namespace {

class MailAttachments : public ::testing::Test {
protected:
    // The word "Attachments" in the home path must not make every file an attachment.
    TempDir base;
    // base comes first because this initialiser uses it. store only joins text; the folders below
    // it appear when a test writes files there.
    std::string home = base.mkdir("Attachments home");
    std::string store = home + "/.local/share/Mail";
    // Returns the full path, ready to compare with the URLs of the findings. The size matters only
    // to tests that add up bytes.
    std::string file(const std::string& relative, std::int64_t size = 10) {
        return base.writeSized("Attachments home/.local/share/Mail/" + relative, size);
    }
    // Writes the list that names the version folder and the accounts. Calling it again would
    // replace the earlier list, as there is one fixed path.
    void persistence(const PlistValue& list, bool binary = false) {
        base.write("Attachments home/.local/share/Mail/PersistenceInfo.plist",
                   binary ? PropertyList::toBinary(list) : PropertyList::toXml(list));
    }
    Category category() { return withEarlierFindings(categoryAt(store, "Mail")); }
};

}  // namespace

TEST_F(MailAttachments, CollectsTheAttachmentFilesOfEveryAccount) {
    persistence(PlistValue(PlistDictionary{
        {"LastUsedVersionDirectoryName", "V10"},
        {"AccountDirectories", PlistValue(PlistDictionary{{"work-id", "Work"}, {"home-id", "Home"}})},
        {"SomethingElse", 5}}));
    // The expected files add up to 100 + 200 + 5 = 305. The word may stand in a folder or in the
    // file name, as in MyAttachments.txt, but hidden folders are skipped and so are accounts the
    // list does not name.
    std::string a = file("V10/work-id/INBOX.mbox/Attachments/1/a.pdf", 100);
    std::string b = file("V10/work-id/INBOX.mbox/Attachments/2/b.png", 200);
    file("V10/work-id/INBOX.mbox/Messages/m.emlx", 1000);
    std::string named = file("V10/home-id/Old/MyAttachments.txt", 5);
    file("V10/home-id/.Attachments/hidden", 7);
    file("V10/other-id/Attachments/not-an-account", 9);

    Category c = category();
    WalkReports r = runMail(c);

    EXPECT_EQ(urls(c), (std::set<std::string>{a, b, named}));
    EXPECT_EQ(c.size, 305);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        EXPECT_EQ(c.files[i]->findex, static_cast<std::int64_t>(i));
        EXPECT_FALSE(c.files[i]->isFolder);
        EXPECT_EQ(c.files[i]->checked, 0);
    }
    // Each account's status text comes before its walk's reports.
    std::vector<std::pair<std::string, std::int64_t>> statuses;
    for (const auto& p : r.progress)
        if (p.first.rfind("Scanning Mail Attachments From ", 0) == 0) statuses.push_back(p);
    // Work precedes Home, which is the order in the list and not the alphabetical one.
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, std::int64_t>>{
                            {"Scanning Mail Attachments From Work", 0}, {"Scanning Mail Attachments From Home", 0}}));
    EXPECT_EQ(r.progress.front(), statuses.front());
    std::int64_t reported = 0;
    // The status texts carry a size of 0, so adding up all reports gives just the bytes found.
    for (const auto& p : r.progress) reported += p.second;
    EXPECT_EQ(reported, 305);
    EXPECT_NEAR(r.total(), 1.0f, 1e-5);
    // The list has three keys, each worth a third. The two exact thirds belong to the version and
    // the unrelated key; the accounts' third is split up among their walks.
    EXPECT_EQ(std::count(r.percent.begin(), r.percent.end(), 1.0f / 3.0f), 2);
}

TEST_F(MailAttachments, AnEmptyAccountListReportsNothingForItsShare) {
    persistence(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", "V10"},
                                           {"AccountDirectories", PlistValue(PlistDictionary{})}}),
                true);
    file("V10/acct/Attachments/x");
    Category c = category();
    WalkReports r = runMail(c);
    EXPECT_TRUE(c.files.empty());
    EXPECT_EQ(c.size, 0);
    EXPECT_TRUE(r.progress.empty());
    // With two keys each is worth a half. The version key reports its half, and the empty account
    // list has no walk to report the other.
    EXPECT_EQ(r.percent, (std::vector<float>{0.5f}));
}

TEST_F(MailAttachments, AccountNamesThatAreNoPlainFolderNameAreSkippedButCounted) {
    persistence(PlistValue(PlistDictionary{
        {"LastUsedVersionDirectoryName", "V10"},
        {"AccountDirectories", PlistValue(PlistDictionary{{"../outside", "Up"},
                                                          {"a/b", "Nested"},
                                                          {".", "Self"},
                                                          {"..", "Parent"},
                                                          {"", "Empty"},
                                                          {"good", "Good"}})}}));
    // Each of these files lies where a rejected name would lead if it were joined to the version
    // folder: "../outside" reaches the first, "a/b" the second, and "." or an empty name the
    // third.
    file("outside/Attachments/escaped");
    file("V10/a/b/Attachments/nested");
    file("V10/Attachments/in-version-folder");
    std::string good = file("V10/good/Attachments/ok");

    Category c = category();
    WalkReports r = runMail(c);
    EXPECT_EQ(urls(c), (std::set<std::string>{good}));
    EXPECT_EQ(std::count_if(r.progress.begin(), r.progress.end(),
                            [](const auto& p) { return p.first.rfind("Scanning Mail", 0) == 0; }),
              1);
    // The total reaches 1 only if the five skipped names report their shares along with the walked
    // account.
    EXPECT_NEAR(r.total(), 1.0f, 1e-5);
}

TEST_F(MailAttachments, AnAccountFolderThatIsALinkIsNotFollowed) {
    TempDir outside;
    // The link's target does hold a matching file, so following the link would show up as a
    // finding.
    outside.writeSized("Attachments/elsewhere", 10);
    persistence(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", "V10"},
                                           {"AccountDirectories", PlistValue(PlistDictionary{{"linked", "L"}})}}));
    // The version folder has to be a real directory before the link can be created in it.
    base.mkdir("Attachments home/.local/share/Mail/V10");
    base.symlink(outside.path(), "Attachments home/.local/share/Mail/V10/linked");
    Category c = category();
    runMail(c);
    EXPECT_TRUE(c.files.empty());
}

TEST_F(MailAttachments, AMissingOrUnusableListLeavesTheCategoryAsItWas) {
    struct Case {
        const char* what;
        std::string contents;  // empty: no file
    };
    const Case cases[] = {
        {"no list", ""},
        {"not a property list", "garbage"},
        {"an array", PropertyList::toXml(PlistValue(platform::PlistArray{"V10"}))},
        {"no version", PropertyList::toXml(PlistValue(PlistDictionary{{"AccountDirectories", PlistValue(PlistDictionary{{"a", "A"}})}}))},
        {"version not a text", PropertyList::toXml(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", 10}}))},
        {"version climbs out", PropertyList::toXml(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", ".."}}))},
        {"version nests", PropertyList::toXml(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", "V10/x"}}))},
        {"version empty", PropertyList::toXml(PlistValue(PlistDictionary{{"LastUsedVersionDirectoryName", ""}}))},
    };
    // Gives the scan something to find, so a case that wrongly went on with V10 and account a
    // would replace the planted finding.
    file("V10/a/Attachments/x");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The list is removed before each case, so no case can read the contents left by the one
        // before it.
        std::string list = store + "/PersistenceInfo.plist";
        ::unlink(list.c_str());
        if (!k.contents.empty()) base.write("Attachments home/.local/share/Mail/PersistenceInfo.plist", k.contents);
        Category c = category();
        WalkReports r = runMail(c);
        // One report of 1 closes the whole share at once, so the overall progress still completes
        // although nothing was walked.
        EXPECT_EQ(r.percent, (std::vector<float>{1.0f}));
        EXPECT_TRUE(r.progress.empty());
        ASSERT_EQ(c.files.size(), 1u);
        EXPECT_EQ(c.files[0]->name, "earlier");
        EXPECT_EQ(c.size, 99);
    }
}
