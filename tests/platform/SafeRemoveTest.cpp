#include "platform/SafeRemove.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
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
    dir.symlink("/nowhere", "tree/b/dangling");
    ASSERT_EQ(::mkfifo((dir / "tree/fifo").c_str(), 0600), 0);

    EXPECT_EQ(SafeRemove::remove(file), Outcome::Removed);
    EXPECT_EQ(SafeRemove::remove(dir / "tree/"), Outcome::Removed);
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(exists(dir / "tree"));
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
    EXPECT_EQ(SafeRemove::remove(slashed + "/"), Outcome::Removed);
    EXPECT_EQ(SafeRemove::remove(dir / "ticked"), Outcome::Removed);
    EXPECT_FALSE(exists(link));
    EXPECT_FALSE(exists(slashed));
    EXPECT_FALSE(exists(dir / "ticked"));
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
    EXPECT_TRUE(exists(canary));
    EXPECT_TRUE(exists(link));
    EXPECT_TRUE(exists(dir / "other/x"));
}

// "/" and its aliases, tried where "/" is a fixture folder.
TEST(SafeRemove, RefusesTheRootFolder) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.writeSized("canary", 1);
    dir.writeSized("sub/canary", 1);
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        if (::chroot(dir.path().c_str()) != 0 || ::chdir("/") != 0) return "SKIP cannot change the root folder here";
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
        int fd = ::open((mountPoint + "/precious").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot write into the mount";
        ::close(fd);

        if (SafeRemove::remove(mountPoint) != Outcome::NotDeletable) return "the mount point itself was not refused";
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
    std::string bound = dir.mkdir("bound");
    EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount((outside / "shared").c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount((outside / "shared").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "SKIP cannot bind-mount a folder here";
        struct stat a {}, b {};
        if (::stat(mountPoint.c_str(), &a) != 0 || ::stat((dir / "ticked").c_str(), &b) != 0 || a.st_dev != b.st_dev)
            return "SKIP the bound folder lies on another file system";

        if (SafeRemove::remove(bound) != Outcome::NotDeletable) return "the bind mount itself was not refused";
        if (SafeRemove::remove(dir / "ticked") != Outcome::Failed) return "a folder holding a bind mount was reported removed";
        if (!exists(mountPoint + "/precious")) return "the bind mount was entered";
        if (exists(dir / "ticked/own")) return "the folder's own items were left";
        return {};
    }));
    EXPECT_TRUE(exists(precious));
}

TEST(SafeRemove, AnOrdinaryUserCannotRemoveFromAStickyFolderOrAnUnwritableOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make fixtures another user cannot change";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string sticky = dir.mkdir("sticky");
    std::string others = dir.writeSized("sticky/others", 1);
    ::chmod(sticky.c_str(), 01777);
    std::string locked = dir.mkdir("locked");
    std::string inLocked = dir.writeSized("locked/file", 1);
    EXPECT_CHILD_OK(ForkedChild::runUnprivileged([&]() -> std::string {
        if (SafeRemove::remove(others) != Outcome::NotDeletable) return "another user's file in a sticky folder";
        if (SafeRemove::remove(inLocked) != Outcome::NotDeletable) return "a file in an unwritable folder";
        return {};
    }));
    EXPECT_TRUE(exists(others));
    EXPECT_TRUE(exists(inLocked));
}
