/*
 * Runs the folder walk, the deletion and the sizing functions on temporary trees and compares what
 * they return, report and print with what the tree calls for. Walk tests pass a filter through
 * walk(), which hands over the recording callbacks and collects the reports before a test reads
 * them. Permission tests build their tree as root and act in an unprivileged child process, since
 * root would pass the permission checks. For a large generated tree the expected values come from
 * sequentialWalk(), a plain version of the same rules, so a change to those rules has to be made
 * there too.
 */
#include "engine/FilterType.h"
#include "engine/FolderInfo.h"
#include "platform/DirectoryWalker.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"
#include "support/WalkReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using engine::FilterType;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::FolderUrl;
using platform::FileUrl;
using platform::ResourceValues;
using testsupport::exists;
using testsupport::ForkedChild;
using testsupport::TempDir;
using testsupport::WalkReports;

namespace {

// The path gets a slash at its end, as the URL of a folder has. The checked state given here is
// the one the listed nodes take over.
FolderUrl place(const std::string& path, engine::CheckState checked = 0) {
    return FolderUrl(FileUrl::fromPath(path + "/"), "Folder", checked);
}

engine::ChildrenInfo walk(const std::string& root, WalkReports& reports, const FolderInfo::DeepWalkFilter& filter,
                          engine::CheckState checked = 0) {
    engine::ChildrenInfo result =
        FolderInfo::filesFromDirWithFilter(place(root, checked), reports.onProgress(), reports.onPercent(), filter);
    // Must come after the walk has returned and before the reports are read; a test that calls the
    // engine directly has to do this itself.
    reports.collect();
    return result;
}

// SkipSelf leaves a folder out of the list but still enters it, so this filter lists the files of
// all levels and no folder.
FilterType filesOnly(const ResourceValues& v) { return v.isDirectory ? FilterType::SkipSelf : FilterType::NoSkip; }

std::vector<std::string> urlsOf(const std::vector<FolderInfoPtr>& nodes) {
    std::vector<std::string> urls;
    for (const FolderInfoPtr& n : nodes) urls.push_back(n->url);
    return urls;
}

// Takes a copy, so the caller's list keeps its order. Used where the file system decides in which
// order items are met.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(DeepWalk, ListsEveryItemWithItsFieldsPercentAndProgress) {
    TempDir dir;
    std::string a = dir.writeSized("a", 10);
    std::string b = dir.writeSized("b", 20);
    dir.setMtime("a", 1'000'000'000);

    WalkReports reports;
    auto result = walk(dir.path(), reports, [](const ResourceValues&) { return FilterType::NoSkip; }, 1);

    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(result.totalSize, 30);
    EXPECT_EQ(sorted(urlsOf(result.children)), (std::vector<std::string>{a, b}));
    for (std::size_t i = 0; i < result.children.size(); ++i) {
        const FolderInfoPtr& n = result.children[i];
        // Which file comes first is open, but the index must match the place in the list, so this
        // holds for either order.
        EXPECT_EQ(n->findex, static_cast<std::int64_t>(i));
        EXPECT_EQ(n->color, engine::NodeColor::Black);
        EXPECT_TRUE(n->children.empty());
        EXPECT_FALSE(n->isFolder);
        EXPECT_EQ(n->checked, 1);
        EXPECT_EQ(n->name, n->url == a ? "a" : "b");
        EXPECT_EQ(n->size, n->url == a ? 10 : 20);
    }
    auto nodeA = std::find_if(result.children.begin(), result.children.end(), [&](auto& n) { return n->url == a; });
    EXPECT_EQ(std::chrono::system_clock::to_time_t((*nodeA)->date), 1'000'000'000);

    // Two top-level items, so each is worth 1/2 of the whole.
    EXPECT_EQ(reports.percent, (std::vector<float>{0.5f, 0.5f}));
    // One report per listed top-level item, in walk order.
    ASSERT_EQ(reports.progress.size(), 2u);
    EXPECT_EQ(reports.progress[0], std::make_pair(result.children[0]->url.str(), result.children[0]->size));
    EXPECT_EQ(reports.progress[1], std::make_pair(result.children[1]->url.str(), result.children[1]->size));
}

// What each answer for a folder does to the folder and the file inside it.
TEST(DeepWalk, FilterAnswersDecideListingAndDescent) {
    struct Case {
        FilterType forFolder;
        bool folderListed;
        bool fileListed;
    };
    const Case cases[] = {
        {FilterType::SkipSelf, false, true},
        {FilterType::SkipSelfAndChildren, false, false},
        {FilterType::SkipChildren, true, false},
        {FilterType::NoSkip, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.forFolder));
        TempDir dir;
        std::string folder = dir.mkdir("sub");
        std::string file = dir.writeSized("sub/f", 7);
        // Set after the file is written, because creating an entry in a folder changes the
        // folder's own date.
        dir.setMtime("sub", 1'200'000'000);
        WalkReports reports;
        auto result = walk(dir.path(), reports, [&](const ResourceValues& v) {
            return v.isDirectory ? c.forFolder : FilterType::NoSkip;
        });
        // A folder is met before what it holds, so the order is known here and the lists are
        // compared unsorted.
        std::vector<std::string> expected;
        if (c.folderListed) expected.push_back(folder);
        if (c.fileListed) expected.push_back(file);
        EXPECT_EQ(urlsOf(result.children), expected);
        EXPECT_EQ(result.totalSize, c.fileListed ? 7 : 0);
        if (c.folderListed) {
            // A listed folder counts 0 and carries its own date.
            EXPECT_EQ(result.children[0]->size, 0);
            EXPECT_TRUE(result.children[0]->isFolder);
            EXPECT_EQ(std::chrono::system_clock::to_time_t(result.children[0]->date), 1'200'000'000);
        }
        // The only top-level item is sub, worth the whole 1.0 whatever the filter answers. The
        // file inside it adds no step.
        EXPECT_EQ(reports.percent, (std::vector<float>{1.0f}));
    }
}

// Items on levels 1 to 4 are reported by path; the bytes of deeper ones are held back and added to
// the next such report. With deep first, its 600 go out with shallow as 640. With shallow first,
// 40 goes out at once and the 600 left at the end go out with an empty path.
TEST(DeepWalk, BytesOfDeepItemsWaitForTheNextShallowReport) {
    TempDir dir;
    std::string deep = dir.writeSized("top/l2/l3/l4/l5/deep", 600);  // level 6
    std::string shallow = dir.writeSized("top/shallow", 40);         // level 2
    WalkReports reports;
    auto result = walk(dir.path(), reports, filesOnly);

    ASSERT_EQ(result.children.size(), 2u);
    EXPECT_EQ(result.totalSize, 640);
    // The file system chooses which of the two the walk meets first.
    if (result.children[0]->url == deep) {
        EXPECT_EQ(reports.progress, (std::vector<std::pair<std::string, std::int64_t>>{{shallow, 640}}));
    } else {
        EXPECT_EQ(reports.progress, (std::vector<std::pair<std::string, std::int64_t>>{{shallow, 40}, {"", 600}}));
    }
}

// Level 5 is already too deep for a report of its own, so both files are held back and leave
// together at the end, 5 + 9 = 14.
TEST(DeepWalk, DeepItemsLastGoOutWithTheEmptyPath) {
    TempDir dir;
    dir.writeSized("top/l2/l3/l4/five", 5);        // level 5
    dir.writeSized("top/l2/l3/l4/l5/l6/seven", 9);  // level 7
    WalkReports reports;
    auto result = walk(dir.path(), reports, filesOnly);
    EXPECT_EQ(result.children.size(), 2u);
    EXPECT_EQ(reports.progress, (std::vector<std::pair<std::string, std::int64_t>>{{"", 14}}));
}

TEST(DeepWalk, HiddenItemsAndLinksAreNeverEntered) {
    TempDir outside;
    outside.writeSized("secret", 3);
    TempDir dir;
    dir.writeSized(".hidden", 1);
    dir.writeSized(".hiddenfolder/inside", 1);
    dir.writeSized("visible/.dotfile", 1);
    std::string link = dir.symlink(outside.path(), "visible/link");
    std::string plain = dir.writeSized("visible/plain", 2);

    // Recorded in the filter and not taken from the result, to show that hidden items are not even
    // offered to it. The link is offered as an item, but nothing from behind it is.
    std::vector<std::string> seen;
    std::vector<bool> seenAsLink;
    WalkReports reports;
    auto result = walk(dir.path(), reports, [&](const ResourceValues& v) {
        seen.push_back(v.path);
        seenAsLink.push_back(v.isSymbolicLink);
        return FilterType::NoSkip;
    });
    EXPECT_EQ(sorted(seen), sorted({dir / "visible", link, plain}));
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seenAsLink[i], seen[i] == link) << seen[i];
    // The hidden top-level entries don't count for percent either.
    EXPECT_EQ(reports.percent, (std::vector<float>{1.0f}));
}

TEST(DeepWalk, ItemsLeftOutStillCountForPercent) {
    TempDir dir;
    dir.writeSized("x", 1);
    dir.writeSized("y", 1);
    dir.mkdir("z");
    WalkReports reports;
    // Each of the three items is refused, yet each still gives its step of 1/3, so the percent
    // reaches the end even when nothing is listed.
    auto result = walk(dir.path(), reports, [](const ResourceValues&) { return FilterType::SkipSelfAndChildren; });
    EXPECT_TRUE(result.children.empty());
    EXPECT_TRUE(reports.progress.empty());
    ASSERT_EQ(reports.percent.size(), 3u);
    for (float p : reports.percent) EXPECT_FLOAT_EQ(p, 1.0f / 3.0f);
}

TEST(DeepWalk, EmptyMissingAndUnparsablePlacesGiveNothing) {
    TempDir dir;
    dir.mkdir("empty");
    // Four ways to have nothing to walk: a folder without entries, a path that doesn't exist, text
    // that is no URL, and a URL whose percent escape has no hex digits. None may give a percent
    // step, though there are no items to divide by.
    const FolderUrl places[] = {place(dir / "empty"), place(dir / "missing"), FolderUrl("not a url"),
                                FolderUrl("file://%zz/")};
    for (const FolderUrl& p : places) {
        SCOPED_TRACE(p.url);
        WalkReports reports;
        auto result = FolderInfo::filesFromDirWithFilter(p, reports.onProgress(), reports.onPercent(),
                                                         [](const ResourceValues&) { return FilterType::NoSkip; });
        reports.collect();
        EXPECT_TRUE(result.children.empty());
        EXPECT_EQ(result.totalSize, 0);
        EXPECT_TRUE(reports.progress.empty());
        EXPECT_TRUE(reports.percent.empty());
    }
}

// --- deleteFile

namespace {

// Returns what was printed and hands the outcome back through result. Both are needed, as a failed
// deletion doesn't print in every case.
std::string deleteCapturingOutput(const std::string& path, bool& result) {
    testing::internal::CaptureStdout();
    result = FolderInfo::deleteFile(path);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(DeleteFile, RemovesAFolderWithEverythingInIt) {
    TempDir dir;
    dir.writeSized("victim/a", 10);
    dir.writeSized("victim/deep/er/b", 10);
    // The link leads nowhere, so it can only be removed as a link; following it would find nothing
    // to delete.
    dir.symlink("/nowhere", "victim/dangling");
    bool removed = false;
    EXPECT_EQ(deleteCapturingOutput(dir / "victim", removed), "");
    EXPECT_TRUE(removed);
    EXPECT_FALSE(exists(dir / "victim"));
}

TEST(DeleteFile, ALinkInsideATickedFolderGoesAndItsTargetStays) {
    TempDir outside;
    std::string kept = outside.writeSized("keep/me", 5);
    TempDir dir;
    // The link points to a folder with a file in it, so a deletion that went through the link
    // would take that file away.
    dir.symlink(outside / "keep", "ticked/link");
    dir.writeSized("ticked/own", 1);
    EXPECT_TRUE(FolderInfo::deleteFile(dir / "ticked"));
    EXPECT_FALSE(exists(dir / "ticked"));
    EXPECT_TRUE(exists(kept));
}

TEST(DeleteFile, MissingAndRefusedItemsAreNotDeletable) {
    TempDir home;
    testsupport::ScopedHome scoped(home.path());
    home.writeSized("inside", 1);
    // One missing item and four refused paths: empty, relative, and the home folder itself with
    // and without a slash at its end. The refusal must not depend on that slash.
    const std::string paths[] = {home / "missing", "", "relative/path", home.path(), home.path() + "/"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Starts as true, so the false checked below must come from the call.
        bool removed = true;
        EXPECT_EQ(deleteCapturingOutput(path, removed), path + "  is not deletable!\n");
        EXPECT_FALSE(removed);
    }
    EXPECT_TRUE(exists(home / "inside"));
}

TEST(DeleteFile, AnItemInAFolderWithoutWritePermissionIsNotDeletable) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a folder that an ordinary user cannot change";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string locked = dir.mkdir("locked");
    std::string file = dir.writeSized("locked/file", 1);
    ::chmod(locked.c_str(), 0555);
    // A folder the user owns, in a folder they own, holding a folder that is not theirs to empty.
    std::string owned = dir.mkdir("owned");
    std::string mine = dir.mkdir("owned/mine");
    // The folder root and its file are made by the root user and stay so, as only owned, mine and
    // mine/own are handed over below. The unprivileged child may remove own, but can't empty root
    // and therefore can't remove mine.
    std::string notMine = dir.writeSized("owned/mine/root/file", 1);
    dir.writeSized("owned/mine/own", 1);
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((mine + "/own").c_str(), 65534, 65534), 0);

    // A failed expectation in a forked child would not reach this process, so the child describes
    // the first fault in a string and the parent checks it. An empty string means that all went
    // well.
    std::string message = ForkedChild::runUnprivileged([&]() -> std::string {
        testing::internal::CaptureStdout();
        bool lockedRemoved = FolderInfo::deleteFile(file);
        bool mineRemoved = FolderInfo::deleteFile(mine);
        std::string printed = testing::internal::GetCapturedStdout();
        if (lockedRemoved) return "the file in the locked folder was reported removed";
        if (mineRemoved) return "a partly removed folder was reported removed";
        // The exact comparison also shows that the partly removed folder prints nothing: it only
        // returns false.
        if (printed != file + "  is not deletable!\n") return "printed: " + printed;
        return {};
    });
    EXPECT_CHILD_OK(message);
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(notMine));
    EXPECT_FALSE(exists(mine + "/own"));  // what could go went
}

TEST(DeepWalk, ItemsWhoseValuesCannotBeReadAreReportedAndPassedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder an ordinary user can list but not look into";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The folder itself can be read, as its parent lets others in; only the file in it can't. The
    // top level is therefore complete, and sub and readable each give a step of 0.5.
    std::string sub = dir.mkdir("sub");
    std::string a = dir.writeSized("sub/a", 1);
    dir.writeSized("readable", 2);
    ::chmod(sub.c_str(), 0744);  // others may list the names but not stat them

    std::string message = ForkedChild::runUnprivileged([&]() -> std::string {
        WalkReports reports;
        testing::internal::CaptureStdout();
        auto result = walk(dir.path(), reports, filesOnly);
        std::string printed = testing::internal::GetCapturedStdout();
        // The message names the item by its file URL and not by its plain path. The walk then goes
        // on, so readable is still listed.
        if (printed != "Error reading file attributes from " + FileUrl::fromPath(a) + "\n") return "printed: " + printed;
        if (urlsOf(result.children) != std::vector<std::string>{dir / "readable"}) return "listed the wrong items";
        if (reports.percent != std::vector<float>{0.5f, 0.5f}) return "percent steps differ";
        return {};
    });
    EXPECT_CHILD_OK(message);
}

// --- The sizing operations that nothing calls

TEST(FolderUsage, SizesTheSubfoldersTheFilterLetsThrough) {
    TempDir outside;
    outside.writeSized("big", 1000);
    TempDir dir;
    dir.writeSized("a/x", 10);
    dir.writeSized("a/.h", 5);
    dir.writeSized("b/y", 20);
    dir.writeSized("plain", 30);
    dir.writeSized(".hidden/z", 40);
    dir.symlink(outside.path(), "link");

    // A true answer leaves the subfolder out, so b is missing from the result. For a, the hidden
    // file counts too: 10 + 5 = 15. Plain files, hidden folders and links at the top get no entry.
    auto usage = FolderInfo::getFolderUsageWithFilter(dir.path(), [&](const std::string& child) {
        return child == dir / "b";
    });
    EXPECT_EQ(usage, (std::map<std::string, std::int64_t>{{dir / "a", 15}}));

    std::map<std::string, std::int64_t> delivered;
    bool done = false;
    // Without a filter no subfolder is left out. The callback writes to locals of this test, so
    // the test must not end before it has run; runUntil() both runs the main queue and waits for
    // that.
    FolderInfo::asyncGetFolderUsageWithFilter(dir.path(), nullptr, [&](std::map<std::string, std::int64_t> result) {
        delivered = std::move(result);
        done = true;
    });
    ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return done; }));
    EXPECT_EQ(delivered, (std::map<std::string, std::int64_t>{{dir / "a", 15}, {dir / "b", 20}}));
    EXPECT_TRUE(FolderInfo::getFolderUsageWithFilter(dir / "missing", nullptr).empty());
}

TEST(FolderUsage, RecursiveListingSizesEveryNameAndNoLink) {
    TempDir outside;
    outside.writeSized("big", 1000);
    TempDir dir;
    dir.writeSized("with blank", 1);
    // A name that looks like a percent escape: decoded once too often it would become perAcent, a
    // file that doesn't exist, and its 2 bytes would be lost.
    dir.writeSized("per%41cent", 2);
    dir.writeSized("sub/x", 4);
    dir.writeSized("sub/.DS_Store", 100);
    dir.symlink(outside.path(), "link");
    // The size of a symbolic link is the length of the path it holds. The link counts with that,
    // and not with the 1000 bytes behind it.
    const std::int64_t linkSize = static_cast<std::int64_t>(outside.path().size());

    testing::internal::CaptureStdout();
    std::int64_t size = FolderInfo::fastFolderSizeAtFSRef(dir.path());
    std::int64_t missing = FolderInfo::fastFolderSizeAtFSRef(dir / "missing");
    std::string printed = testing::internal::GetCapturedStdout();
    // The 100 bytes of .DS_Store are left out of the sum.
    EXPECT_EQ(size, 1 + 2 + 4 + linkSize);
    EXPECT_EQ(missing, 0);
    // rfind with position 0 tests whether the text starts this way: first the path, then true for
    // a folder that exists.
    EXPECT_EQ(printed.rfind(dir.path() + "\ntrue\n", 0), 0u) << printed;
    EXPECT_NE(printed.find(FileUrl::fromPath(dir / "with blank") + "\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(dir / "missing" + "\nfalse\n"), std::string::npos) << printed;
}

// --- The parallel walk reports exactly what one thread walking alone reports.

namespace {

// What one walk must yield, with lists in walk order. The tests compare them unsorted, so the
// order of reports counts as well as their content.
struct Reference {
    std::vector<std::pair<std::string, std::int64_t>> progress;
    std::vector<float> percent;
    std::vector<std::string> listed;
    std::string console;
    std::int64_t total = 0;
};

// The deep walk's rules, followed item by item on one thread.
Reference sequentialWalk(const std::string& root, const FolderInfo::DeepWalkFilter& filter) {
    Reference r;
    // A first pass over the top level alone, because the size of a percent step must be known
    // before the first item is reported. Hidden entries are left out here as in the second pass,
    // or the steps would not add up to 1.
    std::size_t count = 0;
    platform::WalkOptions shallow;
    shallow.shallow = true;
    shallow.skipHidden = true;
    platform::DirectoryWalker::walk(root, shallow, [&](platform::WalkEntry&) {
        ++count;
        return platform::WalkAction::Continue;
    });
    // The lower bound of 1 avoids a division by zero for an empty or missing folder.
    const float step = 1.0f / static_cast<float>(std::max<std::size_t>(count, 1));
    // Bytes listed but not yet reported. Each report takes them all and sets this back to 0, so
    // the reports add up to the total.
    std::int64_t pending = 0;
    platform::WalkOptions deep;
    deep.skipHidden = true;
    platform::DirectoryWalker::walk(root, deep, [&](platform::WalkEntry& e) {
        ResourceValues v;
        v.path = e.path();
        v.localizedName = e.name();
        v.isDirectory = e.isDirectory();
        // A folder is offered to the filter with only its path, name and kind, so a filter can't
        // go by a folder's size or date. Other items have their values read first.
        if (!v.isDirectory) {
            const auto& read = e.values();
            if (!read) {
                r.console += "Error reading file attributes from " + FileUrl::fromPath(e.path()) + "\n";
                // Leaves before the percent step and the filter, so an unreadable item on the top
                // level gives no step at all.
                return platform::WalkAction::Continue;
            }
            v = *read;
        }
        // Stands before the filter is asked, so that items it leaves out still move the percent
        // on.
        if (e.level() == 1) r.percent.push_back(step);
        const FilterType answer = filter(v);
        const bool skipChildren = answer == FilterType::SkipChildren || answer == FilterType::SkipSelfAndChildren;
        if (answer == FilterType::NoSkip || answer == FilterType::SkipChildren) {
            // Folders have no size here and count 0, yet a listed folder above level 5 still makes
            // a report and carries the held bytes with it.
            const std::int64_t size = v.fileSize.value_or(0);
            r.total += size;
            pending += size;
            if (e.level() < 5) {
                r.progress.emplace_back(v.path, pending);
                pending = 0;
            }
            r.listed.push_back(v.path);
        }
        return skipChildren ? platform::WalkAction::SkipDescendants : platform::WalkAction::Continue;
    });
    // Held items that are all empty make no last report, since there are no bytes to tell of.
    if (pending > 0) r.progress.emplace_back("", pending);
    return r;
}

}  // namespace

TEST(DeepWalk, ReportsEqualASequentialWalkOfAGeneratedTree) {
    TempDir dir;
    dir.randomTree("home", 5000);
    // The answer depends on the item alone and the filter keeps no state, so it is the same in
    // whatever order or on whichever thread it is asked. It mixes all four answers. Some go by the
    // length of the path, which includes the temporary folder's name, so both walks must start
    // from the same root.
    auto filter = [](const ResourceValues& v) {
        if (v.path.find("/d1") != std::string::npos && v.isDirectory && v.path.size() % 3 == 0)
            return FilterType::SkipSelfAndChildren;
        if (v.path.ends_with(".zip")) return FilterType::SkipChildren;
        if (v.isDirectory) return v.path.size() % 5 == 0 ? FilterType::NoSkip : FilterType::SkipSelf;
        return v.fileSize.value_or(0) > 2500 || v.modificationDate < platform::Date(std::chrono::seconds(1'300'000'000))
                   ? FilterType::NoSkip
                   : FilterType::SkipSelf;
    };
    const Reference expected = sequentialWalk(dir / "home", filter);
    // Guards the comparison itself: with a tree or filter that yields little, two nearly empty
    // results would agree and prove nothing.
    ASSERT_GT(expected.listed.size(), 1000u);
    ASSERT_GT(expected.progress.size(), 50u);
    // Repeated because threads may finish in another order each time, and none of that may show in
    // the results.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        WalkReports reports;
        testing::internal::CaptureStdout();
        auto result = walk(dir / "home", reports, filter);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.console);
        EXPECT_EQ(result.totalSize, expected.total);
        EXPECT_EQ(urlsOf(result.children), expected.listed);
        for (std::size_t i = 0; i < result.children.size(); ++i) ASSERT_EQ(result.children[i]->findex, static_cast<std::int64_t>(i));
        EXPECT_EQ(reports.progress, expected.progress);
        EXPECT_EQ(reports.percent, expected.percent);
    }
}

TEST(DeepWalk, AFileDatedFarAheadReadsAsNew) {
    TempDir dir;
    const std::string file = dir.writeSized("future", 1);
    // Nanoseconds from 1970 in a signed 64-bit number end at about 9,223,372,036 seconds, in the
    // year 2262. This date lies beyond that, so a plain conversion on such a clock would wrap
    // round to a date before 1970 and the file would read as very old.
    struct timespec times[2] = {{10'413'792'000, 0}, {10'413'792'000, 0}};  // the year 2300
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) GTEST_SKIP() << "the file system holds no such date";
    WalkReports reports;
    auto result = walk(dir.path(), reports, filesOnly);
    ASSERT_EQ(result.children.size(), 1u);
    // Asks only for a date in the future, not the exact one, as the clock's type may be unable to
    // hold it.
    EXPECT_GT(result.children[0]->date, std::chrono::system_clock::now());
}
