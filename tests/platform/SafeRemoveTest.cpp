/*
 * Runs platform::SafeRemove against real folders, links and mounts made in temporary folders, and
 * checks both the Outcome and what is left on disk. The static remove() takes only a path;
 * removeItem() also takes the identity read earlier and the root the item must lie below. Cases
 * that change the root folder, mount table, user or descriptor limit run in a ForkedChild, so the
 * change ends with that process. Such a body returns an empty string when it passes, a text
 * starting with SKIP when the machine does not allow the case, and otherwise what went wrong.
 */
#include "platform/SafeRemove.h"
#include "platform/User.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::SafeRemove;
using testsupport::exists;
using testsupport::ForkedChild;
using testsupport::TempDir;
using Outcome = platform::SafeRemove::Outcome;

TEST(SafeRemove, RemovesFilesAndWholeTrees) {
    TempDir dir;
    std::string file = dir.writeSized("file", 10);
    dir.writeSized("tree/a", 1);
    dir.writeSized("tree/b/c/d", 1);
    dir.mkdir("tree/empty");
    // The target does not exist, so a check that follows the link sees nothing here. The link must
    // still be unlinked, or its folder is not empty and cannot go.
    dir.symlink("/nowhere", "tree/b/dangling");
    // A blocking open of a fifo waits for a writer, so a removal that opened every entry this way
    // would hang here.
    ASSERT_EQ(::mkfifo((dir / "tree/fifo").c_str(), 0600), 0);

    EXPECT_EQ(SafeRemove::remove(file), Outcome::Removed);
    EXPECT_EQ(SafeRemove::remove(dir / "tree/"), Outcome::Removed);
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(dir / "tree"));
    // A second removal finds no item: that counts as NotDeletable, not as Removed or Failed.
    EXPECT_EQ(SafeRemove::remove(dir / "tree"), Outcome::NotDeletable);
}

TEST(SafeRemove, LinksGoAsThemselvesAndTheirTargetsStay) {
    TempDir outside;
    std::string target = outside.writeSized("folder/precious", 5);
    TempDir dir;
    // The item is a link, named with and without a trailing "/".
    std::string link = dir.symlink(outside / "folder", "link");
    std::string slashed = dir.symlink(outside / "folder", "slashed");
    // A link inside a folder being removed.
    dir.symlink(outside / "folder", "ticked/inner-link");
    dir.symlink(outside / "folder/precious", "ticked/file-link");
    dir.writeSized("ticked/own", 1);

    EXPECT_EQ(SafeRemove::remove(link), Outcome::Removed);
    // With a trailing slash the kernel resolves the link to its folder, so the slash has to come
    // off before the item is looked at.
    EXPECT_EQ(SafeRemove::remove(slashed + "/"), Outcome::Removed);
    EXPECT_EQ(SafeRemove::remove(dir / "ticked"), Outcome::Removed);
    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(exists(slashed));
    EXPECT_FALSE(exists(dir / "ticked"));
    // All four links lead to this file or to its folder, so its survival shows that none was
    // followed.
    EXPECT_TRUE(exists(target));
}

TEST(SafeRemove, RefusesTheHomeFolderUnderEveryNameAndPathsThatNameNoItem) {
    TempDir dir;
    std::string real = dir.mkdir("real-home");
    std::string canary = dir.writeSized("real-home/sub/canary", 1);
    std::string link = dir.symlink(real, "home-link");
    dir.writeSized("other/x", 1);

    struct Case {
        std::string home;
        std::string path;
    };
    // Three paths are empty or relative. The next six spell the home in different ways, "/sub/.."
    // among them, which climbs back to it. "other/.." is the folder that holds the home, and
    // "missing" names nothing.
    const Case cases[] = {
        {real, ""},
        {real, "relative/path"},
        {real, "real-home"},
        {real, real},
        {real, real + "/"},
        {real, real + "//"},
        {real, dir.path() + "//real-home"},
        {real, real + "/."},
        {real, real + "/sub/.."},
        {real, dir / "other/.."},
        {real, dir / "missing"},
        // A home that is a link: neither the link nor the folder it leads to.
        {link, link},
        {link, link + "/"},
        {link, real},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " with home " + c.home);
        testsupport::ScopedHome home(c.home);
        EXPECT_EQ(SafeRemove::remove(c.path), Outcome::NotDeletable);
    }
    // The outcome alone would not show a removal that emptied a folder before refusing it, so the
    // contents are checked too.
    EXPECT_TRUE(exists(canary));
    EXPECT_TRUE(exists(link));
    EXPECT_TRUE(exists(dir / "other/x"));
}

// "/" and its aliases, tried where "/" is a fixture folder.
TEST(SafeRemove, RefusesTheRootFolder) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.writeSized("canary", 1);
    // The folder has to exist for "/sub/.." to resolve at all.
    dir.writeSized("sub/canary", 1);
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        // chroot leaves the working folder where it was, outside the new root; chdir brings it
        // inside.
        if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) return "SKIP cannot change the root folder here";
        // In the root folder ".." leads back to the root itself, so "/.." and "/sub/.." are both
        // further names for "/".
        for (const char* path : {"/", "//", "/.", "/..", "/./", "/sub/..", "/sub/../."}) {
            if (SafeRemove::remove(path) != Outcome::NotDeletable) return std::string("not refused: ") + path;
        }
        if (!exists("/canary") || !exists("/sub/canary")) return "the root folder's contents were touched";
        return {};
    }));
}

TEST(SafeRemove, AFileSystemMountedInsideStays) {
    TempDir dir;
    std::string mountPoint = dir.mkdir("ticked/mnt");
    dir.writeSized("ticked/own", 1);
    dir.writeSized("ticked/deeper/own", 1);
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        // A mount table of the child's own, so nothing outlives the case.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("dustpan-test", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
            return "SKIP cannot mount a file system here";
        // The file lies on the tmpfs, which exists only in the child's mount table, so it has to
        // be checked here and not in the parent.
        int fd = ::open((mountPoint + "/precious").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot write into the mount";
        ::close(fd);

        // Tried first, while the folder around the mount still has all its items.
        if (SafeRemove::remove(mountPoint) != Outcome::NotDeletable) return "the mount point itself was not refused";
        // Failed, not NotDeletable: the removal did start and took the folder's own items, but the
        // mount keeps the folder from becoming empty.
        if (SafeRemove::remove(dir / "ticked") != Outcome::Failed) return "a folder holding a mount was reported removed";
        if (!exists(mountPoint + "/precious")) return "the mounted file system was entered";
        if (exists(dir / "ticked/own") || exists(dir / "ticked/deeper")) return "the folder's own items were left";
        return {};
    }));
}

// A bind mount of the same file system keeps the device number of the folder around it.
TEST(SafeRemove, ABindMountInsideStays) {
    TempDir outside;
    std::string precious = outside.writeSized("shared/precious", 5);
    TempDir dir;
    std::string mountPoint = dir.mkdir("ticked/deeper/mnt");
    dir.writeSized("ticked/own", 1);
    // A second mount point, to be named directly, while the one in "ticked/deeper" is met only on
    // the way down.
    std::string bound = dir.mkdir("bound");
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        // unshare copies the mount table, but mounts marked as shared would still pass new ones on
        // to the parent's. Making "/" private, with everything below it, stops that.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((outside / "shared").c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount((outside / "shared").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "SKIP cannot bind-mount a folder here";
        // Equal device numbers are the point of the case. If they differed, comparing st_dev would
        // be enough to notice the mount and the case would show nothing new, so it is skipped.
        struct stat a {}, b {};
        if (::stat(mountPoint.c_str(), &a) != 0 || ::stat((dir / "ticked").c_str(), &b) != 0 || a.st_dev != b.st_dev)
            return "SKIP the bound folder lies on another file system";

        if (SafeRemove::remove(bound) != Outcome::NotDeletable) return "the bind mount itself was not refused";
        if (SafeRemove::remove(dir / "ticked") != Outcome::Failed) return "a folder holding a bind mount was reported removed";
        if (!exists(mountPoint + "/precious")) return "the bind mount was entered";
        if (exists(dir / "ticked/own")) return "the folder's own items were left";
        return {};
    }));
    // Seen from the parent, which never had the bind mount, the source folder still holds its
    // file.
    EXPECT_TRUE(exists(precious));
}

TEST(SafeRemove, AnOrdinaryUserCannotRemoveFromAStickyFolderOrAnUnwritableOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make fixtures another user cannot change";
    // The folder is opened to 0755 so that the other user can reach the items. Otherwise the
    // refusals could come from this folder and not from the two inside it.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // With the sticky bit everybody may create items here, but an item can be removed only by its
    // owner, the folder's owner or a privileged process.
    std::string sticky = dir.mkdir("sticky");
    std::string others = dir.writeSized("sticky/others", 1);
    ::chmod(sticky.c_str(), 01777);
    std::string locked = dir.mkdir("locked");
    std::string inLocked = dir.writeSized("locked/file", 1);
    EXPECT_CHILD_OK(ForkedChild::runUnprivileged([&]() -> std::string {
        // Both refusals are NotDeletable and not Failed, the outcome for an item that may not be
        // removed in the first place.
        if (SafeRemove::remove(others) != Outcome::NotDeletable) return "another user's file in a sticky folder";
        if (SafeRemove::remove(inLocked) != Outcome::NotDeletable) return "a file in an unwritable folder";
        return {};
    }));
    EXPECT_TRUE(exists(others));
    EXPECT_TRUE(exists(inLocked));
}

namespace {

// An unreadable path gives a default FileId instead of an access to an empty optional.
platform::FileId idOf(const std::string& path) {
    std::optional<platform::ResourceValues> values = platform::ResourceValues::read(path);
    return values ? values->identity() : platform::FileId{};
}

// Counts "." and ".." and the descriptor opendir itself holds as well, so the number means
// something only when compared with another call, where these three cancel out. Gives 0 if the
// folder cannot be opened.
int openDescriptors() {
    int count = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++count;
        ::closedir(d);
    }
    return count;
}

}  // namespace

// The item the scan found, and only that one, reached from the place without a link below it.
TEST(SafeRemove, RemovesOnlyTheItemTheScanFoundBelowItsPlace) {
    // The same names as below the place, so that after the swap each path still leads to an item.
    TempDir outside;
    const std::string canary = outside.writeSized("mid/item/precious", 5);
    const std::string outsideFile = outside.writeSized("mid/file", 3);
    TempDir dir;
    const std::string place = dir.mkdir("place");
    const std::string item = dir.writeSized("place/mid/item/own", 1);
    const std::string file = dir.writeSized("place/mid/file", 2);
    // Taken before anything is changed, as a scan would do.
    const platform::FileId itemId = idOf(dir / "place/mid/item"), fileId = idOf(file);
    platform::FileId changedFile = fileId, changedFolder = itemId;
    // Flipping the lowest bit changes the stamp and leaves the rest of the identity equal, so a
    // refusal can rest on the stamp alone.
    changedFile.stamp ^= 1;
    changedFolder.stamp ^= 1;

    SafeRemove remover;
    struct Case {
        const char* what;
        std::string path;
        platform::FileId id;
        std::string root;
    };
    // Each row breaks one condition and keeps the others. "pla" is a prefix of the text
    // "place/mid/file" but no folder on the way to it, so comparing plain strings would wrongly
    // accept it.
    const Case refused[] = {
        {"another item's identity", file, itemId, place},
        {"a file that changed since", file, changedFile, place},
        {"a folder that is another one now", dir / "place/mid/item", changedFolder, place},
        {"a path not below the root", file, fileId, dir / "elsewhere"},
        {"a root that is no whole component", file, fileId, dir / "pla"},
        {"a relative root", file, fileId, "place"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(remover.removeItem(c.path, c.id, c.root), Outcome::NotDeletable);
    }
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(item));

    // An ancestor below the place swapped for a link to an outside copy of the tree.
    ASSERT_EQ(::rename((dir / "place/mid").c_str(), (dir / "place/mid.real").c_str()), 0);
    dir.symlink(outside / "mid", "place/mid");
    SafeRemove afterSwap;
    // The identity belongs to the folder now under "mid.real", while the path leads to the outside
    // copy.
    EXPECT_EQ(afterSwap.removeItem(dir / "place/mid/item", itemId, place), Outcome::NotDeletable);
    // Even for the outside item's own identity: the way there goes through a link.
    EXPECT_EQ(afterSwap.removeItem(dir / "place/mid/item", idOf(outside / "mid/item"), place), Outcome::NotDeletable);
    EXPECT_EQ(afterSwap.removeItem(dir / "place/mid/file", idOf(outsideFile), place), Outcome::NotDeletable);
    EXPECT_TRUE(exists(canary));
    EXPECT_TRUE(exists(outsideFile));

    // Swapped back: the same items go. The place itself may be reached through a link.
    ASSERT_EQ(::unlink((dir / "place/mid").c_str()), 0);
    ASSERT_EQ(::rename((dir / "place/mid.real").c_str(), (dir / "place/mid").c_str()), 0);
    const std::string placeLink = dir.symlink(place, "place-link");
    SafeRemove again;
    // Renaming "mid" changed neither the item nor the file, so the identities from the start still
    // match. The link is accepted here because it is the root itself and not a part below it.
    EXPECT_EQ(again.removeItem(placeLink + "/mid/item", itemId, placeLink), Outcome::Removed);
    EXPECT_EQ(again.removeItem(file, fileId, place + "/"), Outcome::Removed);
    EXPECT_FALSE(exists(item));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(exists(canary));
}

// $HOME may name another folder than the password database does; neither home, nor any folder
// above either, is ever removed.
TEST(SafeRemove, RefusesBothHomesAndEveryFolderAboveThem) {
    TempDir dir;
    const std::string home = dir.mkdir("a/b/home");
    const std::string canary = dir.writeSized("a/b/home/canary", 1);
    // Lies beside the home and not above it, so it must stay removable under the same $HOME. That
    // shows the refusals do not simply cover the whole area.
    dir.writeSized("a/b/sibling", 1);
    {
        testsupport::ScopedHome scoped(home);
        for (const std::string& path : {dir / "a", dir / "a/b", dir.path(), home}) {
            SCOPED_TRACE(path);
            EXPECT_EQ(SafeRemove::remove(path), Outcome::NotDeletable);
        }
        EXPECT_EQ(SafeRemove::remove(dir / "a/b/sibling"), Outcome::Removed);
    }
    EXPECT_TRUE(exists(canary));

    // The database's home in a root folder of the case's own, while $HOME names another.
    TempDir jail;
    ::chmod(jail.path().c_str(), 0755);
    // The child runs as user 0, whose home is the sixth field: "/users/real".
    jail.write("etc/passwd", "root:x:0:0:root:/users/real:/bin/sh\n");
    jail.write("etc/group", "root:x:0:\n");
    // Limits the lookup to the files in this root folder.
    jail.write("etc/nsswitch.conf", "passwd: files\ngroup: files\n");
    jail.writeSized("users/real/canary", 1);
    jail.mkdir("other");
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        if (::geteuid() != 0 || ::chroot(jail.path().c_str()) != 0 || ::chdir("/") != 0)
            return "SKIP cannot change the root folder here";
        // If the lookup answered from elsewhere, the refusals below would say nothing about the
        // database's home.
        if (platform::User::databaseHomeDirectory() != "/users/real") return "SKIP the password database is not read here";
        ::setenv("HOME", "/other", 1);
        // $HOME is "/other" by now, so only the database can be the reason for these refusals.
        for (const char* path : {"/users/real", "/users/real/", "/users"})
            if (SafeRemove::remove(path) != Outcome::NotDeletable) return std::string("not refused: ") + path;
        if (!exists("/users/real/canary")) return "the home was touched";
        return {};
    }));
}

// Any depth, at the usual limit of 1,024 descriptors and on a small thread stack.
TEST(SafeRemove, RemovesAnyDepthWithFewDescriptors) {
    TempDir dir;
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        struct rlimit limit {1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "SKIP cannot lower the descriptor limit";
        // About ten times the descriptor limit, and a path of some 20,000 bytes, far beyond
        // PATH_MAX. The tree can therefore be built only step by step, relative to an open folder.
        constexpr int kDepth = 10000;
        int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // At most two folders are open at a time. A failed openat leaves fd at -1, which ends the
        // loop and is reported after it.
        for (int i = 0; i < kDepth && fd >= 0; ++i) {
            if (::mkdirat(fd, "d", 0700) != 0) return "cannot build the tree";
            // Every seventh level, from 0 to 9996, also holds a file, so folders with one entry
            // and with two both occur.
            if (i % 7 == 0) {
                int f = ::openat(fd, "file", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
                if (f < 0) return "cannot build the tree";
                ::close(f);
            }
            int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        if (fd < 0) return "cannot build the tree";
        ::close(fd);

        const int before = openDescriptors();
        // Starts as Failed so that a thread which never stored a result cannot pass.
        Outcome outcome = Outcome::Failed;
        // 256 KiB of stack: a removal that recursed per level would overflow it.
        pthread_attr_t attr;
        ::pthread_attr_init(&attr);
        ::pthread_attr_setstacksize(&attr, 256 * 1024);
        // A thread function gets a single pointer, so path and result travel together. Both live
        // on this stack, which is fine because the thread is joined before the function returns.
        struct Job {
            std::string path;
            Outcome* outcome;
        } job{dir / "d", &outcome};
        pthread_t thread;
        if (::pthread_create(&thread, &attr, [](void* p) -> void* {
                auto* j = static_cast<Job*>(p);
                *j->outcome = SafeRemove::remove(j->path);
                return nullptr;
            }, &job) != 0)
            return "cannot start a thread";
        ::pthread_join(thread, nullptr);
        if (outcome != Outcome::Removed) return "the deep tree was not removed";
        if (exists(dir / "d")) return "the deep tree is still there";
        if (openDescriptors() != before) return "descriptors were left open";
        return {};
    }));
}
