/*
 * Runs ModuleInfo::scan on small catalogues and checks what it reports and what it stores. A test
 * puts a catalogue into ModuleInfo::modules(), starts the scan of one entry with the recorder's
 * callbacks, waits for done, and then reads the categories back from the same list. The wait has
 * to come first, because the scan works in the background and its results are complete only at
 * done. The catalogue is shared by the whole process, so each test sets its own before scanning.
 */
#include "EngineRecorder.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"
#include "platform/Places.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using engine::Category;
using engine::ModuleInfo;
using platform::FileUrl;
using testsupport::TempDir;

namespace {

// The closing slash makes it the address of a folder. The test of a single file builds its address
// without one.
std::string urlOf(const std::string& path) { return FileUrl::fromPath(path + "/"); }

class ScanDispatch : public ::testing::Test {
protected:
    TempDir dir;
    EngineRecorder rec;
    // The sizes are chosen so that sums reveal which files were counted: a holds 10 + 20 + 30 = 60
    // bytes, b holds 5 and c holds 6.
    void SetUp() override {
        dir.write("a/one", std::string(10, '1'));
        dir.write("a/two", std::string(20, '2'));
        dir.write("a/three", std::string(30, '3'));
        dir.write("b/x", std::string(5, 'x'));
        dir.write("c/y", std::string(6, 'y'));
    }
};

TEST_F(ScanDispatch, ThreeCategoriesEndAtOneBeforeDoneAndAreWrittenBack) {
    Category listed = folderCategory("");
    listed.urls = {engine::FolderUrl(urlOf(dir / "b")), engine::FolderUrl(urlOf(dir / "c")),
                   engine::FolderUrl(urlOf(dir / "missing"))};
    ModuleInfo::modules() = testCatalogue({folderCategory(urlOf(dir / "a"), -1), listed,
                                           folderCategory(urlOf(dir / "missing"))});
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    EXPECT_TRUE(rec.doneIsLast());
    std::vector<float> f = rec.fractions();
    // The first category makes one step, the second one for each of its three places, and the last
    // one. Places that do not exist still make their step, otherwise the progress would stop short
    // of 1.
    ASSERT_EQ(f.size(), 1u + 3u + 1u);
    for (std::size_t i = 1; i < f.size(); ++i) EXPECT_GE(f[i], f[i - 1]);
    EXPECT_NEAR(f.back(), 1.0f, 1e-5);

    const std::vector<Category>& cats = ModuleInfo::modules()[1].categories;
    EXPECT_EQ(cats[0].state, 0);  // mixed reads as unticked
    ASSERT_EQ(cats[0].files.size(), 3u);
    for (const auto& node : cats[0].files) EXPECT_EQ(node->checked, 0);
    EXPECT_EQ(cats[0].size, 60);
    // Of the three listed places two exist, giving two nodes and 5 + 6 = 11 bytes. The absent one
    // adds nothing and does not spoil the others.
    EXPECT_EQ(cats[1].files.size(), 2u);
    EXPECT_EQ(cats[1].size, 11);
    EXPECT_TRUE(cats[2].files.empty());
    EXPECT_EQ(cats[2].size, 0);
}

TEST_F(ScanDispatch, TickedPlacesTickEveryNodeFound) {
    Category listed = folderCategory("", 1);
    listed.urls = {engine::FolderUrl(urlOf(dir / "a")), engine::FolderUrl(urlOf(dir / "b"))};
    ModuleInfo::modules() = testCatalogue({listed});
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    const Category& c = ModuleInfo::modules()[1].categories[0];
    // The tick is given on the category alone, and must reach its places as well as the nodes and
    // their children.
    for (const auto& u : c.urls) EXPECT_EQ(u.checked, 1);
    // Folder a holds three files and b one, yet there are two nodes: a list of places gives one
    // node for each place, not one for each file.
    ASSERT_EQ(c.files.size(), 2u);
    for (const auto& node : c.files) {
        EXPECT_EQ(node->checked, 1);
        for (const auto& child : node->children) EXPECT_EQ(child->checked, 1);
    }
}

TEST_F(ScanDispatch, ModulesWithNothingToScanStillComplete) {
    ModuleInfo::modules() = testCatalogue({});
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    // The single event is done itself: no progress and no percent step, but the caller is still
    // told that the scan is over.
    EXPECT_EQ(rec.events.size(), 1u);

    for (std::int64_t bad : {-1, 5, 99}) {
        // Events pile up in a recorder, so each index gets a new one. An index outside the
        // catalogue completes like an empty module instead of failing.
        EngineRecorder other;
        ModuleInfo::scan(bad, other.progress(), other.percent(), other.done());
        ASSERT_TRUE(other.waitDone()) << bad;
        EXPECT_EQ(other.events.size(), 1u);
    }
}

TEST_F(ScanDispatch, PhotoAndEmptyPlacesReportTheirShareAndKeepTheirFiles) {
    Category photo = folderCategory("");
    photo.type = "Photo";
    photo.size = 77;
    photo.files = {engine::FolderInfo::make({.name = "kept"})};
    Category nothing = folderCategory("");
    nothing.size = 5;
    Category oddCase = folderCategory(urlOf(dir / "b"));
    oddCase.type = "itunes";  // not the backup scanner: letter case matters
    ModuleInfo::modules() = testCatalogue({photo, nothing, oddCase, folderCategory(urlOf(dir / "c"))});
    // Capturing starts before the scan and ends after done, so the line printed for the photo
    // category falls within it.
    testing::internal::CaptureStdout();
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Photo Junk\n"), std::string::npos);
    std::vector<float> f = rec.fractions();
    // One step for each of the four categories, including the two that scan no folder.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NEAR(f.back(), 1.0f, 1e-5);
    EXPECT_EQ(rec.reports().size(), 2u);  // the two folders
    const std::vector<Category>& cats = ModuleInfo::modules()[1].categories;
    EXPECT_EQ(cats[0].size, 77);
    ASSERT_EQ(cats[0].files.size(), 1u);
    // The two fives have different sources: this one is the size set above and left alone, the
    // next is the 5 bytes measured in b/x.
    EXPECT_EQ(cats[1].size, 5);
    EXPECT_EQ(cats[2].size, 5);
}

TEST_F(ScanDispatch, ASingleFilePlaceCountsItsSizeWithoutFiles) {
    // The address names a file, not a folder: its 20 bytes count towards the category, but no node
    // is made for it.
    ModuleInfo::modules() = testCatalogue({folderCategory(FileUrl::fromPath(dir / "a/two"))});
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(ModuleInfo::modules()[1].categories[0].size, 20);
    EXPECT_TRUE(ModuleInfo::modules()[1].categories[0].files.empty());
}

TEST_F(ScanDispatch, LocalizationCarriesItsShareThroughItsApplications) {
    TempDir apps;
    apps.write("First/readme", "x");
    apps.write("Second/readme", "y");
    // Points the scan at two applications made here, so the number of steps does not depend on
    // what the machine has installed.
    platform::Places::setApplicationsFolder(apps.path());
    Category l10n = folderCategory("file:///opt/");
    l10n.type = "Localization";
    ModuleInfo::modules() = testCatalogue({l10n, folderCategory(urlOf(dir / "a"))});
    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ASSERT_TRUE(rec.waitDone());
    EXPECT_TRUE(rec.doneIsLast());
    std::vector<float> f = rec.fractions();
    EXPECT_NEAR(f.back(), 1.0f, 1e-5);
    // The steps for single applications must share the category's part. If each counted as a whole
    // part, the sum would pass 1. The tolerance allows for rounding when floats are added.
    for (float x : f) EXPECT_LE(x, 1.0f + 1e-5f);
}

TEST_F(ScanDispatch, LargeAndOldFilesAreOneWalkStoredBeforeDone) {
    TempDir home;
    testsupport::ScopedHome scoped(home.path());
    home.writeSized("big.iso", 200 * 1024 * 1024);
    home.writeSized("medium.bin", 10 * 1024 * 1024);
    ModuleInfo::modules() = testCatalogue({});
    // A starting value the scan cannot produce here, so a done that never stored its count would
    // show.
    std::size_t hugeAtDone = 99;
    // The count is taken inside done, before passing it on to the recorder. This shows that the
    // lists are already stored when done runs, not just some time after.
    ModuleInfo::scan(3, rec.progress(), rec.percent(), [&] {
        hugeAtDone = ModuleInfo::modules()[3].categories[0].files.size();
        rec.done()();
    });
    ASSERT_TRUE(rec.waitDone());
    EXPECT_EQ(hugeAtDone, 1u);
    EXPECT_EQ(ModuleInfo::modules()[3].categories[1].files.size(), 1u);
    std::vector<float> f = rec.fractions();
    ASSERT_EQ(f.size(), 2u);  // one step per top-level item, not divided by four
    EXPECT_NEAR(f.back(), 1.0f, 1e-5);
}

// A scan works on copies of the categories without their files: the previous scan's nodes are
// neither copied nor held by the tasks, and a category whose files a scanner leaves alone
// keeps the catalogue's own, also when a clean changed them meanwhile.
TEST_F(ScanDispatch, WorkingCopiesCarryNoFilesAndUntouchedFilesStay) {
    TempDir home;
    testsupport::ScopedHome scoped(home.path());
    engine::FolderInfoPtr old = engine::FolderInfo::make({.name = "old"});
    engine::FolderInfoPtr kept = engine::FolderInfo::make({.name = "kept"});
    Category folder = folderCategory(urlOf(dir / "a"));
    folder.files = {old};
    Category photo = folderCategory("");
    photo.type = "Photo";
    photo.files = {kept};
    ModuleInfo::modules() = testCatalogue({folder, photo});
    ModuleInfo::modules()[3].categories[2].files = {old};
    // The catalogue holds its own copies of both categories. Emptying the local ones leaves the
    // counts below to the catalogue and the two named pointers.
    folder.files.clear();
    photo.files.clear();

    ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
    ModuleInfo::scan(3, {}, {}, {});
    // Only the catalogue holds the nodes while the tasks run.
    EXPECT_EQ(old.use_count(), 3);
    EXPECT_EQ(kept.use_count(), 2);
    engine::FolderInfoPtr later = engine::FolderInfo::make({.name = "later"});
    ModuleInfo::modules()[1].categories[1].files.push_back(later);  // as a clean would change it
    ASSERT_TRUE(rec.waitDone());
    // The second scan was started without callbacks, so there is no done to wait for. First the
    // background work has to end, then the main queue runs what that work left there; the other
    // order could miss results.
    platform::GlobalQueue::waitIdle();
    platform::MainQueue::shared().drain();

    const std::vector<Category>& cats = ModuleInfo::modules()[1].categories;
    EXPECT_EQ(cats[0].files.size(), 3u);
    // The node added during the scan is still there, after the older one. Writing back a list
    // copied at the start would have lost it.
    EXPECT_EQ(cats[1].files, (std::vector<engine::FolderInfoPtr>{kept, later}));
    EXPECT_TRUE(ModuleInfo::modules()[3].categories[2].files.empty());
    platform::GlobalQueue::waitIdle();  // the replaced nodes are freed on a background task
    // Both categories that held the node have new lists by now, so only the variable is left.
    EXPECT_EQ(old.use_count(), 1);
}

}  // namespace
