/*
 * Checks a clean from both ends: what is gone from disk, and what the catalogue still lists
 * afterwards. The fixture writes small real files, builds matching nodes by hand with the identity
 * just read from disk, and stores them in the global ModuleInfo::modules(); the last test lets a
 * real scan build them instead. cleanModule then reports paths, fractions and a closing done event
 * to an EngineRecorder, and waitDone has to return before the lists are checked. Item sizes are
 * chosen so that a remaining total shows which items were subtracted.
 */
#include "EngineRecorder.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using engine::Category;
using engine::CheckState;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::ModuleInfo;
using testsupport::exists;
using testsupport::TempDir;

namespace {

// The identity a scan gives the item at path; none for a missing one.
platform::FileId idOf(const std::string& path) {
    // Read after the file is written, so a hand-built node carries the same identity a scan would
    // store. The last test shows that the clean compares it: an item that differs from what was
    // recorded is kept.
    std::optional<platform::ResourceValues> values = platform::ResourceValues::read(path);
    return values ? values->identity() : platform::FileId{};
}

// Fixture whose trees are built from the inside out: files first, then folders, then categories.
// Each level sums the sizes and numbers the findex of the level below, so a test that wants
// inconsistent numbers has to overwrite them afterwards.
class Clean : public ::testing::Test {
protected:
    TempDir dir;
    EngineRecorder rec;

    // The name is a path relative to dir and also becomes the node's name, so a child of f is
    // called "f/five". Exactly size bytes are written, which keeps the node's size true to the
    // disk.
    FolderInfoPtr file(const std::string& name, std::int64_t size, CheckState checked) {
        std::string path = dir.write(name, std::string(static_cast<std::size_t>(size), 'x'));
        return FolderInfo::make({.name = name, .size = size, .url = path, .checked = checked, .identity = idOf(path)});
    }
    // Does not create the directory. Where none exists on disk, as for "k" and "p" below, the node
    // gets the empty identity, which is enough for folders that are not deleted themselves.
    FolderInfoPtr folder(const std::string& name, std::vector<FolderInfoPtr> children, CheckState checked) {
        std::int64_t size = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i]->findex = std::int64_t(i);
            size += children[i]->size;
        }
        return FolderInfo::make({.name = name, .size = size, .isFolder = true, .url = dir / name,
                                 .children = std::move(children), .checked = checked, .identity = idOf(dir / name)});
    }
    // The state is set on the category alone; the files keep their own ticks, so the two can
    // disagree on purpose.
    static Category category(std::vector<FolderInfoPtr> files, CheckState state, std::string type = "Folder") {
        Category c = folderCategory("", state);
        c.type = std::move(type);
        for (std::size_t i = 0; i < files.size(); ++i) {
            files[i]->findex = std::int64_t(i);
            c.size += files[i]->size;
        }
        c.files = std::move(files);
        return c;
    }
    // Refers into the live catalogue, so assigning to it replaces the list that a running clean
    // will update.
    Category& cat(int i) { return ModuleInfo::modules()[1].categories[i]; }
    void clean() {
        ModuleInfo::cleanModule(1, rec.progress(), rec.percent(), rec.done());
        // A fatal assertion leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(rec.waitDone());
        EXPECT_TRUE(rec.doneIsLast());
    }
};

TEST_F(Clean, TwoCategoriesOfTwoTickedFiles) {
    ModuleInfo::modules() = testCatalogue({category({file("a", 1, 1), file("b", 2, 1)}, 1),
                                           category({file("c", 3, 1), file("d", 4, 1)}, 1)});
    clean();
    EXPECT_EQ(rec.reports(), (std::vector<std::pair<std::string, std::int64_t>>{
                                 {dir / "a", 1}, {dir / "b", 2}, {dir / "c", 3}, {dir / "d", 4}}));
    // Progress counts items, not bytes: four items give steps of 1/4, while by size the first
    // would be 1/10.
    EXPECT_EQ(rec.fractions(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(cat(c).files.empty());
        EXPECT_EQ(cat(c).size, 0);
    }
    for (const char* n : {"a", "b", "c", "d"}) EXPECT_FALSE(exists(dir / n));
}

TEST_F(Clean, PartlyTickedFolderKeepsItsUntickedChildren) {
    dir.mkdir("f");
    // The folder starts at 5 + 7 + 9 = 21 bytes. Removing the two ticked children leaves 7, and
    // f/seven moves from findex 1 to 0. The folder keeps its mixed state -1 although its one
    // remaining child is unticked.
    FolderInfoPtr f = folder("f", {file("f/five", 5, 1), file("f/seven", 7, 0), file("f/nine", 9, 1)}, -1);
    ModuleInfo::modules() = testCatalogue({category({f}, -1)});
    clean();
    EXPECT_EQ(rec.reports(), (std::vector<std::pair<std::string, std::int64_t>>{{dir / "f/five", 5}, {dir / "f/nine", 9}}));
    ASSERT_EQ(cat(0).files.size(), 1u);
    ASSERT_EQ(f->children.size(), 1u);
    EXPECT_EQ(f->children[0]->name, "f/seven");
    EXPECT_EQ(f->children[0]->findex, 0);
    EXPECT_EQ(f->size, 7);
    EXPECT_EQ(f->checked, -1);
    EXPECT_EQ(cat(0).size, 7);
    EXPECT_TRUE(exists(dir / "f/seven"));
}

TEST_F(Clean, RemainingFilesAreRenumberedAndUndeletableOnesStay) {
    // No file is written for this node, so its deletion must fail. It has to stay in the list,
    // still ticked, and its size must not be subtracted.
    FolderInfoPtr gone = FolderInfo::make({.name = "gone", .size = 50, .url = dir / "gone", .checked = 1});
    ModuleInfo::modules() = testCatalogue({category({file("a", 1, 1), file("b", 2, 0), file("c", 3, 1), gone}, 1)});
    testing::internal::CaptureStdout();
    clean();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(dir / "gone" + "  is not deletable!"), std::string::npos) << out;
    ASSERT_EQ(cat(0).files.size(), 2u);
    EXPECT_EQ(cat(0).files[0]->name, "b");
    EXPECT_EQ(cat(0).files[0]->findex, 0);
    // Compares pointers: the surviving node is the same object, moved from findex 3 to 1.
    EXPECT_EQ(cat(0).files[1], gone);
    EXPECT_EQ(gone->findex, 1);
    EXPECT_EQ(gone->checked, 1);
    // 1 + 2 + 3 + 50 = 56, less the deleted 1 and 3.
    EXPECT_EQ(cat(0).size, 52);
}

TEST_F(Clean, SkippedCategories) {
    Category l10n = category({file("l", 4, 1)}, 1, "Localization");
    Category unticked = category({file("u", 6, 1)}, 0);
    // Deliberately wrong numbers: a clean that renumbered or summed this category again would turn
    // 7 into 0 and 99 into 6.
    unticked.files[0]->findex = 7;
    unticked.size = 99;
    ModuleInfo::modules() = testCatalogue({l10n, unticked});
    testing::internal::CaptureStderr();
    clean();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Localization clean is not support in current version\n");
    EXPECT_EQ(rec.events.size(), 1u);  // done alone
    EXPECT_TRUE(exists(dir / "l"));
    EXPECT_TRUE(exists(dir / "u"));
    EXPECT_EQ(cat(1).size, 99);
    EXPECT_EQ(cat(1).files[0]->findex, 7);

    // Module numbers with nothing to clean still have to deliver done, or a caller waiting for it
    // would never finish.
    for (std::int64_t module : {0, 9, -1}) {
        EngineRecorder other;
        ModuleInfo::cleanModule(module, other.progress(), other.percent(), other.done());
        ASSERT_TRUE(other.waitDone());
        EXPECT_EQ(other.events.size(), 1u);
    }
}

TEST_F(Clean, AnUntickedCategoryKeepsItsNumbersWhenAnotherOneIsCleaned) {
    // A ticked folder inside an unticked category: the category's state decides, so neither the
    // folder nor its ticked child is cleaned. The findex of 4 shows whether a renumbering reached
    // down into children.
    FolderInfoPtr kept = folder("k", {file("k-one", 1, 1)}, 1);
    kept->children[0]->findex = 4;
    Category unticked = category({file("u", 6, 1), kept}, 0);
    unticked.files[0]->findex = 7;
    unticked.size = 99;
    ModuleInfo::modules() = testCatalogue({category({file("a", 1, 1)}, 1), unticked});
    clean();
    EXPECT_EQ(rec.reports().size(), 1u);
    EXPECT_TRUE(cat(0).files.empty());
    EXPECT_EQ(cat(1).size, 99);
    EXPECT_EQ(cat(1).files[0]->findex, 7);
    EXPECT_EQ(kept->children[0]->findex, 4);
}

TEST_F(Clean, UpdatesFindTheirNodesEvenWhenTheListChangedMeanwhile) {
    ModuleInfo::modules() = testCatalogue({category({file("a", 1, 1), file("b", 2, 0), file("c", 3, 1)}, 1)});
    ModuleInfo::cleanModule(1, rec.progress(), rec.percent(), rec.done());
    platform::GlobalQueue::waitIdle();  // deleted, updates still queued
    // A scan stores a new list before the updates run.
    std::vector<FolderInfoPtr> rescanned = {file("n0", 10, 0), file("n1", 20, 0), file("b", 2, 0)};
    // Must come between waitIdle and waitDone, so that the pending updates meet the new list. The
    // deleted a and c had indexes 0 and 2, where n0 and b now stand; an update that trusted the
    // index would remove those. The untouched total is 10 + 20 + 2 = 32.
    cat(0) = category(rescanned, 0);
    ASSERT_TRUE(rec.waitDone());
    ASSERT_EQ(cat(0).files.size(), 3u);
    EXPECT_EQ(cat(0).files[0]->name, "n0");
    EXPECT_EQ(cat(0).files[1]->name, "n1");
    EXPECT_EQ(cat(0).size, 32);
}

TEST_F(Clean, AnItemListedTwiceIsDeletedOnceAndLeavesEveryList) {
    dir.mkdir("d");
    FolderInfoPtr inFolder = file("d/x", 8, 1);
    // The ticked folder goes as a whole, including its unticked child d/y and the file d/x, which
    // it does not list.
    FolderInfoPtr d = folder("d", {file("d/y", 4, 0)}, 1);
    FolderInfoPtr big = file("big", 30, 1);
    FolderInfoPtr bigCopy = FolderInfo::make({.name = "big", .size = 30, .url = big->url, .checked = 1, .identity = big->identity});
    // Unticked, yet it must leave its list too, because the file it names is deleted through the
    // ticked node in the first category.
    FolderInfoPtr bigUnticked = FolderInfo::make({.name = "big", .size = 30, .url = big->url, .checked = 0, .identity = big->identity});
    FolderInfoPtr keep = file("keep", 5, 0);
    FolderInfoPtr parent = folder("p", {FolderInfo::make({.name = "x", .size = 8, .url = dir / "d/x", .checked = 1,
                                                          .identity = inFolder->identity}),
                                        file("p-keep", 2, 0)}, -1);
    ModuleInfo::modules() = testCatalogue({category({big, d}, 1), category({bigCopy, inFolder}, 1),
                                           category({bigUnticked, keep, parent}, -1)});
    testing::internal::CaptureStdout();
    clean();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("is not deletable"), std::string::npos) << out;
    // One report for each real deletion. The folder is reported with its node's size of 4, without
    // the 8 bytes of d/x, and d/x gets neither a report of its own nor a "not deletable" message.
    EXPECT_EQ(rec.reports(), (std::vector<std::pair<std::string, std::int64_t>>{{dir / "big", 30}, {dir / "d", 4}}));
    EXPECT_TRUE(cat(0).files.empty());
    EXPECT_TRUE(cat(1).files.empty());
    EXPECT_EQ(cat(1).size, 0);
    ASSERT_EQ(cat(2).files.size(), 2u);
    EXPECT_EQ(cat(2).files[0], keep);
    EXPECT_EQ(keep->findex, 0);
    EXPECT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(parent->size, 2);
    // 30 + 5 + (8 + 2) = 45 before; without big and x, keep's 5 and p-keep's 2 remain.
    EXPECT_EQ(cat(2).size, 7);
}

// Sets a file's modification time to the nanosecond, leaving its access time.
void setMtimeNs(const std::string& path, std::int64_t seconds, long nanoseconds) {
    // UTIME_OMIT leaves the access time as it is. The kernel still moves the change time to now,
    // which cannot be set this way.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Makes a new file at path in place of the old one until it gets the old one's inode back;
// false when the file system hands out another.
bool replaceReusingInode(const std::string& path, const std::string& content) {
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        ::unlink(path.c_str());
        // O_EXCL makes the open fail if something else has appeared at the path, so the inode
        // compared below belongs to a file made here.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(fd);
        struct stat after {};
        if (written && ::lstat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino) return true;
    }
    // The path now holds a new file with a different inode, so the caller must count the case as
    // not made.
    return false;
}

bool recordsBirthTime(const std::string& path) {
    struct statx sx {};
    // A successful call is not enough: the returned mask tells whether the file system filled in
    // the birth time.
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME);
}

// What a scan saw decides the clean: a file that another took the place (and the inode
// number) of, or that changed since, stays; an unchanged file and a folder whose contents
// changed go.
TEST_F(Clean, OnlyTheItemsTheScanSawUnchangedAreDeleted) {
    // One change made between scan and clean. An item with kept set must stay on disk, stay listed
    // and be named as not deletable; otherwise all three must be the opposite.
    struct Case {
        const char* name;
        bool folder;
        std::function<bool(const std::string& path)> change;  // false: the case cannot be made here
        bool kept;
        const char* cannot = "";
    };
    const Case cases[] = {
        {"replaced", false, [](const std::string& p) { return replaceReusingInode(p, "other"); }, true,
         "the file system gave the new file another inode"},
        {"replaced with the old times", false,
         [](const std::string& p) {
             // "other" is as long as "12345", so size, inode number and modification time all
             // match the old file. Without a birth time the case could not be told apart as
             // intended, so it is not made.
             if (!recordsBirthTime(p)) return false;
             struct stat old {};
             ::lstat(p.c_str(), &old);
             if (!replaceReusingInode(p, "other")) return false;
             setMtimeNs(p, old.st_mtim.tv_sec, old.st_mtim.tv_nsec);
             return true;
         },
         true, "the file system records no birth time or gave another inode"},
        {"grown", false,
         [](const std::string& p) {
             // Appending keeps the inode and grows the file from 5 to 6 bytes. fclose is checked
             // too, since the buffered byte may be written only there.
             std::FILE* f = std::fopen(p.c_str(), "a");
             return f && std::fputc('+', f) != EOF && std::fclose(f) == 0;
         },
         true},
        {"touched", false,
         [](const std::string& p) {
             struct stat st {};
             ::lstat(p.c_str(), &st);
             // One nanosecond must be enough to count as changed: 123456789 becomes 123456790. The
             // modulo keeps the value in range, turning 999999999 into 0.
             setMtimeNs(p, st.st_mtim.tv_sec, (st.st_mtim.tv_nsec + 1) % 1000000000);
             return true;
         },
         true},
        {"unchanged", false, [](const std::string&) { return true; }, false},
        {"folder", true,
         [](const std::string& p) {
             ::unlink((p + "/old").c_str());
             // Adding and removing entries changes the folder's own modification time, yet the
             // folder must still go, along with contents the scan never saw.
             std::FILE* f = std::fopen((p + "/new").c_str(), "w");
             return f && std::fputs("new contents", f) != EOF && std::fclose(f) == 0;
         },
         false},
    };
    // Other processes may take a freed inode number first: a few rounds, each in a folder of
    // its own, until every case could be made.
    std::string place;
    std::vector<std::string> notMade;
    // Runs parallel to cases and, like place, describes the latest round only; the clean below
    // works on that round.
    std::vector<bool> made;
    for (int round = 0; round < 5 && (round == 0 || !notMade.empty()); ++round) {
        place = dir.mkdir("place" + std::to_string(round));
        for (const Case& c : cases) {
            const std::string path = place + "/" + c.name;
            if (c.folder) dir.write("place" + std::to_string(round) + "/" + c.name + "/old", "12345");
            else dir.write("place" + std::to_string(round) + "/" + c.name, "12345");
            // Set after the contents are written, since writing would move the time again, for a
            // folder as well.
            setMtimeNs(path, 1700000000, 123456789);
        }
        Category scanned = folderCategory("", 1);
        scanned.url = engine::FolderUrl(platform::FileUrl::fromPath(place) + "/", "Children", 1);
        ModuleInfo::modules() = testCatalogue({scanned});
        // Each round needs an empty recorder, so that the wait is for this scan's done and not an
        // earlier one.
        rec = EngineRecorder();
        ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
        ASSERT_TRUE(rec.waitDone());
        ASSERT_EQ(cat(0).files.size(), std::size(cases));
        notMade.clear();
        made.clear();
        // The changes must follow the finished scan; made earlier, they would be part of what it
        // recorded.
        for (const Case& c : cases) {
            made.push_back(c.change(place + "/" + c.name));
            if (!made.back()) notMade.push_back(std::string(c.name) + ": " + c.cannot);
        }
    }
    // Drops the scan's events, so the clean's check that done comes last sees its own events
    // alone.
    rec = EngineRecorder();
    testing::internal::CaptureStdout();
    clean();
    const std::string out = testing::internal::GetCapturedStdout();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (!made[i]) continue;
        SCOPED_TRACE(c.name);
        const std::string path = place + "/" + c.name;
        EXPECT_EQ(exists(path), c.kept);
        // The two spaces after the path keep "replaced" from matching the message for "replaced
        // with the old times".
        EXPECT_EQ(out.find(path + "  is not deletable!\n") != std::string::npos, c.kept) << out;
        const bool listed = std::any_of(cat(0).files.begin(), cat(0).files.end(),
                                        [&](const FolderInfoPtr& f) { return f->url == path; });
        EXPECT_EQ(listed, c.kept);
    }
    if (!notMade.empty()) {
        std::string why;
        for (const std::string& n : notMade) why += n + "; ";
        // Skipping comes last, so the cases that could be made have been checked by then and their
        // failures still count.
        GTEST_SKIP() << "cases not made here (the others were checked): " << why;
    }
}

}  // namespace
