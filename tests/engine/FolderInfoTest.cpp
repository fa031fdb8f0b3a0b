/*
 * Checks single nodes first, then the calls that turn places on disk into FolderInfo nodes,
 * against a small tree built afresh for each test. A place goes in as a file URL with an entry
 * kind. Nodes come out with sizes, indexes and children, while progress and percent reports go to
 * a WalkReports. Tests that read those reports call collect() first. The tree holds 37 bytes, 10
 * and 20 in docs and 7 in single, and most expected totals build on these numbers.
 */
#include "engine/FilterType.h"
#include "engine/FolderInfo.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "support/TempDir.h"
#include "support/WalkReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::FolderUrl;
using platform::FileUrl;
using testsupport::TempDir;
using testsupport::WalkReports;

namespace {

std::string folderUrl(const std::string& path) { return FileUrl::fromPath(path + "/"); }

// Searches by name because the tests do not rely on the order of the children. The result refers
// into the given vector, so that vector must outlive it.
const FolderInfoPtr& byName(const std::vector<FolderInfoPtr>& nodes, const std::string& name) {
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const FolderInfoPtr& n) { return n->name == name; });
    EXPECT_NE(it, nodes.end()) << name;
    return *it;
}

TEST(FolderInfoNode, DefaultsAndPartialInitialisation) {
    FolderInfoPtr node = FolderInfo::make();
    EXPECT_EQ(node->findex, 0);
    EXPECT_EQ(node->name, "None");
    EXPECT_EQ(node->icon.kind, platform::Icon::Kind::Empty);
    EXPECT_EQ(node->size, 0);
    EXPECT_EQ(node->color, engine::NodeColor::White);
    EXPECT_FALSE(node->isFolder);
    EXPECT_EQ(node->date, engine::kDistantPast);
    EXPECT_EQ(node->url, "~/.nonepath");
    EXPECT_FALSE(node->isPackage);
    EXPECT_TRUE(node->children.empty());
    EXPECT_FALSE(node->hidden);
    EXPECT_EQ(node->checked, 0);

    // Fields left out of the initialiser keep the defaults checked above, here size 0 and White.
    FolderInfoPtr empty = FolderInfo::make({.name = "Empty", .url = "/tmp/x"});
    EXPECT_EQ(empty->name, "Empty");
    EXPECT_EQ(empty->url, "/tmp/x");
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->color, engine::NodeColor::White);
}

// A node's name and path live in the node's own block: they read back whole however long,
// after the thread that made the node has ended, and for as long as anyone holds the node.
TEST(FolderInfoNode, NameAndPathLiveAsLongAsTheNode) {
    const std::string longName(300, 'n');
    const std::string hugePath = "/" + std::string(3 << 20, 'p');  // longer than a slab
    std::vector<FolderInfoPtr> nodes;
    // The join comes before any read, so the vector needs no lock, and the thread that made the
    // nodes is gone by the time their names are compared.
    std::thread([&] {
        for (int i = 0; i < 1000; ++i)
            nodes.push_back(FolderInfo::make({.name = longName + std::to_string(i),
                                              .url = "/home/u/" + longName + std::to_string(i)}));
        nodes.push_back(FolderInfo::make({.name = "", .url = hugePath}));
    }).join();
    // A weak pointer does not keep the node alive, so it can show below that the last owner really
    // let go.
    std::weak_ptr<FolderInfo> watched = nodes[10];
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(nodes[i]->name, longName + std::to_string(i));
        ASSERT_EQ(nodes[i]->url, "/home/u/" + longName + std::to_string(i));
    }
    EXPECT_EQ(nodes.back()->name, "");
    EXPECT_EQ(nodes.back()->url, hugePath);

    // After clear() this is the one strong owner left of node 10, so its name and path must still
    // read back whole.
    FolderInfoPtr kept = nodes[10];
    nodes.clear();
    EXPECT_EQ(kept->url, "/home/u/" + longName + "10");
    platform::CompactString taken = std::move(kept->name);  // a copy, the node keeps its own
    EXPECT_EQ(kept->name, longName + "10");
    kept->url = "/renamed";
    EXPECT_EQ(kept->url, "/renamed");
    kept.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(taken, longName + "10") << "the moved name went with the node";
}

TEST(FolderInfoNode, FolderUrlCopiesAreIndependentAndKeysAreTheTen) {
    FolderUrl a("file:///x/");
    EXPECT_EQ(a.type, "Folder");
    EXPECT_EQ(a.checked, 0);
    // Changing the type and the mark of the copy must leave the original at its defaults.
    FolderUrl b = a;
    b.type = "Children";
    b.checked = 1;
    EXPECT_EQ(a.type, "Folder");
    EXPECT_EQ(a.checked, 0);

    // Vectors compare element by element, so this fixes the order of the keys as well as their
    // names.
    const std::vector<std::string> keys = {
        "NSURLLocalizedNameKey", "NSURLPathKey", "NSURLFileSizeKey", "NSURLCustomIconKey",
        "NSURLEffectiveIconKey", "NSURLTypeIdentifierKey", "NSURLContentModificationDateKey",
        "NSURLIsDirectoryKey", "NSURLIsPackageKey", "NSURLIsHiddenKey"};
    EXPECT_EQ(FolderInfo::keysToRead(), keys);
    EXPECT_NE(engine::FilterType::SkipSelf, engine::FilterType::NoSkip);
}

class FolderWalks : public ::testing::Test {
protected:
    TempDir dir;
    WalkReports reports;
    void SetUp() override {
        dir.write("docs/a", std::string(10, 'a'));
        dir.write("docs/b", std::string(20, 'b'));
        dir.write("single", std::string(7, 's'));
    }
};

TEST_F(FolderWalks, FolderPlaceGivesOneNodeWithItsChildrenAndOneReport) {
    FolderInfoPtr node = FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "docs")), true, reports.onProgress());
    reports.collect();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->size, 30);
    EXPECT_TRUE(node->isFolder);
    ASSERT_EQ(node->children.size(), 2u);
    // The indexes are checked by position and the sizes by name, so the test holds whichever child
    // is listed first.
    std::vector<std::int64_t> indexes = {node->children[0]->findex, node->children[1]->findex};
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(byName(node->children, "a")->size, 10);
    EXPECT_EQ(byName(node->children, "b")->url, dir / "docs/b");
    ASSERT_EQ(reports.progress.size(), 1u);
    // The report carries the path without the trailing slash of the URL, and the total 10 + 20 of
    // the whole folder.
    EXPECT_EQ(reports.progress[0], std::make_pair(dir / "docs", std::int64_t{30}));
}

TEST_F(FolderWalks, PlaceListFollowsEachEntryKind) {
    std::vector<FolderUrl> urls = {
        FolderUrl(folderUrl(dir / "docs"), "Folder", 0),
        FolderUrl(folderUrl(dir / "docs"), "FolderWithChildren", 0),
        FolderUrl(FileUrl::fromPath(dir / "single"), "File", 0),
    };
    engine::ChildrenInfo list = FolderInfo::folderInfoList(urls, reports.onProgress(), reports.onPercent());
    reports.collect();
    // Three places give two nodes. The total of 37 is 30 + 7, so docs enters it once although two
    // places name it.
    ASSERT_EQ(list.children.size(), 2u);
    EXPECT_EQ(list.children[0]->findex, 0);
    EXPECT_EQ(list.children[1]->findex, 1);
    EXPECT_EQ(list.totalSize, 37);
    ASSERT_EQ(reports.percent.size(), 3u);
    // Every place moves the percentage by one third, the one that added no node included.
    for (float f : reports.percent) EXPECT_FLOAT_EQ(f, 1.0f / 3.0f);
}

TEST_F(FolderWalks, ChildrenPlaceListsTheChildrenAsTopLevelNodes) {
    std::vector<FolderUrl> urls = {
        FolderUrl(FileUrl::fromPath(dir / "single"), "File", 0),
        FolderUrl(folderUrl(dir / "docs"), "Children", 1),
        FolderUrl(FileUrl::fromPath(dir / "single"), "Children", 0),  // a plain file: nothing listed
    };
    engine::ChildrenInfo list = FolderInfo::folderInfoList(urls, reports.onProgress(), reports.onPercent());
    reports.collect();
    // One node for the file and two for the children of docs; the last place adds none. Yet its 7
    // bytes are in the total, 7 + 30 + 7 = 44.
    ASSERT_EQ(list.children.size(), 3u);
    // The index runs on across places instead of starting again at 0 for the children of docs.
    for (std::size_t i = 0; i < list.children.size(); ++i) EXPECT_EQ(list.children[i]->findex, std::int64_t(i));
    // Both children of docs take over the mark 1 of the place they came from.
    EXPECT_EQ(list.children[1]->checked, 1);
    EXPECT_EQ(list.children[2]->checked, 1);
    EXPECT_EQ(list.totalSize, 7 + 30 + 7);
    // One report per place: the file, the folder as a whole, the file again.
    ASSERT_EQ(reports.progress.size(), 3u);
    EXPECT_EQ(reports.progress[1], std::make_pair(dir / "docs", std::int64_t{30}));
    EXPECT_EQ(reports.progress[2].second, 7);
}

TEST_F(FolderWalks, MissingPlacesAndFilePlacesOverFolders) {
    EXPECT_EQ(FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "missing")), true, reports.onProgress()), nullptr);
    EXPECT_EQ(FolderInfo::folderInfo(FolderUrl("not a url"), true, reports.onProgress()), nullptr);
    std::vector<FolderUrl> urls = {FolderUrl(folderUrl(dir / "missing"))};
    engine::ChildrenInfo list = FolderInfo::folderInfoList(urls, reports.onProgress(), reports.onPercent());
    reports.collect();
    EXPECT_TRUE(list.children.empty());
    EXPECT_TRUE(reports.progress.empty());
    // A missing place gives no node and no progress report, but still counts as done: one place of
    // one is 1.0.
    EXPECT_EQ(reports.percent, std::vector<float>{1.0f});

    // The "File" kind wins over what is on disk: docs holds 30 bytes, yet the node has size 0 and
    // no children.
    FolderInfoPtr asFile = FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "docs"), "File", 0), false, {});
    ASSERT_TRUE(asFile);
    EXPECT_EQ(asFile->size, 0);
    EXPECT_TRUE(asFile->children.empty());

    // A fresh collector is needed, since the one of the fixture already holds the 1.0 from above.
    WalkReports none;
    EXPECT_TRUE(FolderInfo::folderInfoList({}, none.onProgress(), none.onPercent()).children.empty());
    none.collect();
    EXPECT_TRUE(none.percent.empty());
}

TEST_F(FolderWalks, HiddenItemsAreListedAndSubfoldersSizedDeeply) {
    dir.write("docs/.hidden", std::string(5, 'h'));
    dir.write("docs/sub/deep/x", std::string(100, 'x'));
    dir.write("docs/sub/.y", std::string(1, 'y'));
    FolderInfoPtr node = FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "docs"), "Folder", 1), true, {});
    ASSERT_TRUE(node);
    EXPECT_EQ(node->children.size(), 4u);
    EXPECT_TRUE(byName(node->children, ".hidden")->hidden);
    // Sizing goes down through every level and counts hidden files: 100 bytes in deep/x and 1 in
    // .y.
    EXPECT_EQ(byName(node->children, "sub")->size, 101);
    EXPECT_EQ(node->size, 10 + 20 + 5 + 101);
    for (const auto& child : node->children) EXPECT_EQ(child->checked, 1);
}

TEST_F(FolderWalks, ALinkToALargeFolderCountsAsTheLinkItself) {
    TempDir outside;
    outside.writeSized("big", 50'000'000);
    dir.symlink(outside.path(), "docs/link");
    FolderInfoPtr node = FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "docs")), true, {});
    ASSERT_TRUE(node);
    const FolderInfoPtr& link = byName(node->children, "link");
    EXPECT_FALSE(link->isFolder);
    // The size of a symbolic link is the length of the path it holds, not that of its target, so
    // the 50,000,000 bytes outside stay out of both totals below.
    EXPECT_EQ(link->size, static_cast<std::int64_t>(outside.path().size()));
    EXPECT_LT(node->size, 1000);
    EXPECT_LT(FolderInfo::getFolderSize(dir / "docs"), 1000);
}

TEST_F(FolderWalks, PlacesWithSpacesAndOtherBytesInTheirNames) {
    // The percent sign and the hash mean something in a URL, and the byte 0xff is not valid UTF-8.
    // Names and paths must come back byte for byte, not in their encoded form.
    dir.write("with space/%#name\xff", std::string(3, 'z'));
    FolderInfoPtr node = FolderInfo::folderInfo(FolderUrl(folderUrl(dir / "with space")), true, {});
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name, "with space");
    ASSERT_EQ(node->children.size(), 1u);
    EXPECT_EQ(node->children[0]->name, "%#name\xff");
    EXPECT_EQ(node->children[0]->url, dir / "with space/%#name\xff");
}

TEST_F(FolderWalks, FolderSizes) {
    // The size asked for is that of a folder, so a plain file gives 0 and not its 7 bytes, just as
    // a missing path does.
    EXPECT_EQ(FolderInfo::getFolderSize(dir / "single"), 0);
    EXPECT_EQ(FolderInfo::getFolderSize(dir / "missing"), 0);
    EXPECT_EQ(FolderInfo::getFolderSize(dir.mkdir("empty")), 0);
    EXPECT_EQ(FolderInfo::getFolderSize(dir.path()), 37);

    // No size is negative, so -1 means that the answer has not come yet. The callback writes to
    // this local, which is why the queue is run until it has done so.
    std::int64_t got = -1;
    FolderInfo::asyncGetFolderSize(dir.path(), [&](std::int64_t size) { got = size; });
    EXPECT_TRUE(platform::MainQueue::shared().runUntil([&] { return got >= 0; }));
    EXPECT_EQ(got, 37);
}

TEST(FolderInfoHome, IsTheRealHomeFolderWithoutTrailingSlash) {
    TempDir home;
    // The home is set with a slash at its end, which the call has to take off.
    testsupport::ScopedHome scoped(home.path() + "/");
    EXPECT_EQ(FolderInfo::getUserHomeDirectory(), home.path());
}

}  // namespace
