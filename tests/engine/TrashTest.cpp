/*
 * Runs the scan and clean of the Trash category on small trash folders, each with items in "files"
 * and their records in "info". A test lays out the folders, installs a catalogue in the shared
 * ModuleInfo::modules(), scans, ticks rows through their checked field and cleans, in that order.
 * Results are read both from the category's remaining rows and from the disk. The last test checks
 * on plain paths the rule that pairs an item with its record.
 */
#include "EngineRecorder.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using engine::Category;
using engine::FolderInfoPtr;
using engine::FolderUrl;
using engine::ModuleInfo;
using testsupport::TempDir;
using testsupport::exists;

namespace {

// The catalogue is global state, so each test must assign ModuleInfo::modules() before calling
// scan() or cat(). The helpers expect the Trash category to be the first one of module 1.
class Trash : public ::testing::Test {
protected:
    TempDir dir;
    EngineRecorder rec;

    // Names only the "files" folders, one URL each: {"T", "U"} gives two URLs ending in T/files/
    // and U/files/. The "info" folders are not passed, so the scan has to find them itself.
    Category trashOf(const std::vector<std::string>& trashFolders) {
        Category c = folderCategory("", 1);
        c.type = "Trash";
        for (const std::string& t : trashFolders)
            c.urls.emplace_back(platform::FileUrl::fromPath(dir / t) + "/files/", "Children", 0);
        return c;
    }
    // Returns a reference into the global catalogue, so ticks set on its rows are what the next
    // clean sees. Call it afresh after assigning modules(), which replaces what it refers to.
    Category& cat() { return ModuleInfo::modules()[1].categories[0]; }
    std::set<std::string> rows() {
        std::set<std::string> out;
        for (const FolderInfoPtr& f : cat().files) out.insert(std::string(f->url));
        return out;
    }
    void scan() {
        // A fresh recorder for each run, so waitDone() and reports() cannot answer from an earlier
        // one.
        rec = EngineRecorder();
        ModuleInfo::scan(1, rec.progress(), rec.percent(), rec.done());
        // Waits for the done callback before the test reads any rows. ASSERT_TRUE requires a
        // function that returns void, hence the helper's return type.
        ASSERT_TRUE(rec.waitDone());
    }
    void clean() {
        rec = EngineRecorder();
        ModuleInfo::cleanModule(1, rec.progress(), rec.percent(), rec.done());
        ASSERT_TRUE(rec.waitDone());
    }
};

// Two trashed items, one with its record and one without, and a record whose item is gone.
TEST_F(Trash, ListsTheItemsAndTheOrphanRecordsAndAnItemGoesWithItsRecord) {
    dir.write("T/files/kept folder/inside", "12345");
    dir.write("T/info/kept folder.trashinfo", "[Trash Info]\nPath=/home/u/kept folder\n");
    dir.write("T/files/no record", "abc");
    dir.write("T/info/gone.trashinfo", "[Trash Info]\nPath=/home/u/gone\n");
    dir.write("T/info/not a record", "x");  // no ".trashinfo": nothing of the Trash's
    ModuleInfo::modules() = testCatalogue({trashOf({"T"})});
    scan();
    // "kept folder.trashinfo" gets no row because its item is present, while "gone.trashinfo" gets
    // one because its item is not.
    EXPECT_EQ(rows(), (std::set<std::string>{dir / "T/files/kept folder", dir / "T/files/no record",
                                             dir / "T/info/gone.trashinfo"}));
    // 5 bytes inside the folder, 3 in "no record" and 31 in the orphan record make 39. The record
    // of "kept folder" is not counted.
    EXPECT_EQ(cat().size, 5 + 3 + static_cast<std::int64_t>(std::string("[Trash Info]\nPath=/home/u/gone\n").size()));
    // Each row's findex must equal its position in the list.
    for (std::size_t i = 0; i < cat().files.size(); ++i) EXPECT_EQ(cat().files[i]->findex, std::int64_t(i));

    // Only the folder is ticked: it and its record go, nothing else.
    for (const FolderInfoPtr& f : cat().files) f->checked = f->url == dir / "T/files/kept folder" ? 1 : 0;
    cat().state = -1;
    testing::internal::CaptureStdout();
    clean();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("is not deletable"), std::string::npos) << out;
    EXPECT_FALSE(exists(dir / "T/files/kept folder"));
    EXPECT_FALSE(exists(dir / "T/info/kept folder.trashinfo"));
    for (const char* stays : {"T/files/no record", "T/info/gone.trashinfo", "T/info/not a record"})
        EXPECT_TRUE(exists(dir / stays)) << stays;
    // There is no new scan here: the clean itself must take the removed row out of the category.
    EXPECT_EQ(rows(), (std::set<std::string>{dir / "T/files/no record", dir / "T/info/gone.trashinfo"}));
    // One report with the folder's 5 bytes; its record goes along without a report of its own.
    EXPECT_EQ(rec.reports(), (std::vector<std::pair<std::string, std::int64_t>>{{dir / "T/files/kept folder", 5}}));

    // The orphan record is cleaned as a row of its own.
    for (const FolderInfoPtr& f : cat().files) f->checked = f->url == dir / "T/info/gone.trashinfo" ? 1 : 0;
    clean();
    EXPECT_FALSE(exists(dir / "T/info/gone.trashinfo"));
    EXPECT_TRUE(exists(dir / "T/files/no record"));
}

// Each trash folder the category names, with the same rules for the record as for the item:
// a record that is a link or a folder is not one, and stays with what it points to.
TEST_F(Trash, EveryNamedTrashFolderAndARecordThatIsNoPlainFileStays) {
    // Kept apart from the trash, so a clean that followed the link would destroy a file no trash
    // folder contains.
    TempDir outside;
    const std::string target = outside.write("precious", "keep me");
    dir.write("T/files/a", "1");
    dir.write("T/info/a.trashinfo", "[Trash Info]\n");
    dir.write("U/files/b", "22");
    dir.symlink(target, "U/info/b.trashinfo");
    dir.write("U/files/c", "333");
    dir.write("U/info/c.trashinfo/inside", "folder, not a record");
    ModuleInfo::modules() = testCatalogue({trashOf({"T", "U"})});
    scan();
    // The link and the folder ending in ".trashinfo" must not turn up as orphan records either.
    EXPECT_EQ(rows(), (std::set<std::string>{dir / "T/files/a", dir / "U/files/b", dir / "U/files/c"}));
    for (const FolderInfoPtr& f : cat().files) f->checked = 1;
    clean();
    for (const char* gone : {"T/files/a", "T/info/a.trashinfo", "U/files/b", "U/files/c"})
        EXPECT_FALSE(exists(dir / gone)) << gone;
    EXPECT_TRUE(exists(dir / "U/info/c.trashinfo/inside"));
    EXPECT_TRUE(exists(target));
    struct stat st {};
    // lstat looks at the link itself. The earlier check on the target would pass even if the link
    // had been removed.
    EXPECT_EQ(::lstat((dir / "U/info/b.trashinfo").c_str(), &st), 0);
    EXPECT_TRUE(rows().empty());
}

// A trash folder the catalogue reaches through a link: its orphan records are cleaned as its
// entries are, from the trash folder.
TEST_F(Trash, AnOrphanRecordOfATrashReachedThroughALinkIsCleaned) {
    dir.write("real/T/files/a", "1");
    dir.write("real/T/info/gone.trashinfo", "[Trash Info]\n");
    dir.symlink(dir / "real", "link");
    ModuleInfo::modules() = testCatalogue({trashOf({"link/T"})});
    scan();
    // Rows keep the path through the link as the catalogue spells it, while the checks after the
    // clean look under "real", where the files actually are.
    EXPECT_EQ(rows(), (std::set<std::string>{dir / "link/T/files/a", dir / "link/T/info/gone.trashinfo"}));
    for (const FolderInfoPtr& f : cat().files) f->checked = 1;
    testing::internal::CaptureStdout();
    clean();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("is not deletable"), std::string::npos) << out;
    EXPECT_FALSE(exists(dir / "real/T/files/a"));
    EXPECT_FALSE(exists(dir / "real/T/info/gone.trashinfo"));
    EXPECT_TRUE(rows().empty());
}

// An "info" folder that is another file system mounted in the trash folder holds no records
// of it: none is listed, and none goes with an entry.
TEST_F(Trash, RecordsOnAnotherFileSystemMountedAtInfoAreNeitherListedNorRemoved) {
    dir.write("T/files/a", "1");
    const std::string info = dir.mkdir("T/info");
    const Category trash = trashOf({"T"});
    const std::string message = testsupport::ForkedChild::run([&]() -> std::string {
        // The order matters: the child first gets its own mount namespace, then makes its mounts
        // private, and only then mounts. On a shared mount the tmpfs could otherwise spread to the
        // parent's namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("dustpan-test", info.c_str(), "tmpfs", 0, "size=1m") != 0)
            return "SKIP cannot mount a file system here";
        // One record matches the entry "a" and the other has no item, so both ways of handling a
        // record are tried against the mount.
        for (const char* name : {"a.trashinfo", "gone.trashinfo"}) {
            const int fd = ::open((info + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0) return "cannot write into the mount";
            ::close(fd);
        }
        ModuleInfo::modules() = testCatalogue({trash});
        scan();
        std::string problems;
        if (rows() != std::set<std::string>{dir / "T/files/a"}) {
            problems += "listed";
            for (const std::string& row : rows()) problems += " " + row;
            problems += "; ";
        }
        // All rows are ticked, so cleaning "a" also tests whether the record of that name on the
        // mount is left alone.
        for (const FolderInfoPtr& f : cat().files) f->checked = 1;
        clean();
        if (exists(dir / "T/files/a")) problems += "the entry stayed; ";
        if (!exists(info + "/a.trashinfo")) problems += "the record on the mount was removed; ";
        if (!exists(info + "/gone.trashinfo")) problems += "the orphan on the mount was removed; ";
        ::umount(info.c_str());
        return problems;
    });
    EXPECT_CHILD_OK(message);
}

// The record path is the item's name plus ".trashinfo" in the "info" folder beside "files", so
// "files/a b" gives "info/a b.trashinfo". There is none for a nested item, the files folder
// itself, a sibling that merely shares the prefix (filesx), a folder not called "files", or the
// name "..".
TEST(TrashRecord, IsFoundOnlyForADirectEntryOfAFilesFolder) {
    const struct {
        const char* path;
        const char* filesFolder;
        std::optional<std::string> record;
    } cases[] = {
        {"/h/Trash/files/a b", "/h/Trash/files", "/h/Trash/info/a b.trashinfo"},
        {"/h/Trash/files/.hidden", "/h/Trash/files", "/h/Trash/info/.hidden.trashinfo"},
        {"/h/Trash/files/d/inner", "/h/Trash/files", std::nullopt},
        {"/h/Trash/files", "/h/Trash/files", std::nullopt},
        {"/h/Trash/filesx/a", "/h/Trash/files", std::nullopt},
        {"/h/Trash/other/a", "/h/Trash/other", std::nullopt},
        {"/h/Trash/files/..", "/h/Trash/files", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ModuleInfo::trashRecordOf(c.path, c.filesFolder), c.record) << c.path;
}

}  // namespace
