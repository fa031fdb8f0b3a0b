// The clean deletes the items the scan found and nothing that took their place: folders
// swapped for links to an outside folder, between the scan and the clean or while it runs.
#include "EngineRecorder.h"
#include "engine/ModuleInfo.h"
#include "platform/FileUrl.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

using engine::Category;
using engine::ModuleInfo;
using testsupport::exists;
using testsupport::TempDir;

namespace {

constexpr std::int64_t kLarge = 6 << 20;  // a "large" file, kept sparse

class CleanSwap : public ::testing::Test {
protected:
    TempDir dir;
    TempDir outside;
    std::string home;
    std::vector<std::string> canaries;

    void SetUp() override { home = dir.mkdir("home"); }

    // Large files at home/Docs/mid<m>/f<i>, and the same names outside with canaries.
    void largeFiles(int mids, int files) {
        for (int m = 0; m < mids; ++m) {
            for (int i = 0; i < files; ++i) {
                const std::string rel = "mid" + std::to_string(m) + "/f" + std::to_string(i);
                dir.writeSized("home/Docs/" + rel, kLarge);
                canaries.push_back(outside.writeSized(rel, kLarge));
            }
        }
    }
    // A folder of the first module with subfolders, and the same subfolders outside.
    void tickedFolder(int subfolders, int files) {
        for (int s = 0; s < subfolders; ++s) {
            for (int i = 0; i < files; ++i) {
                const std::string rel = "s" + std::to_string(s) + "/deeper/f" + std::to_string(i);
                dir.writeSized("place/ticked/" + rel, 1);
                canaries.push_back(outside.writeSized(rel, 1));
            }
        }
    }
    void scanAndTick(std::int64_t module) {
        EngineRecorder scan;
        ModuleInfo::scan(module, scan.progress(), scan.percent(), scan.done());
        ASSERT_TRUE(scan.waitDone());
        // As a click on the category's box does: the category, then every file and child.
        for (std::size_t c = 0; c < ModuleInfo::modules()[module].categories.size(); ++c) {
            ModuleInfo::updateState(1, module, static_cast<std::int64_t>(c));
            ModuleInfo::updateState(1, module, static_cast<std::int64_t>(c), -1, -1);
        }
    }
    void clean(std::int64_t module, EngineRecorder& rec) {
        ModuleInfo::cleanModule(module, rec.progress(), rec.percent(), rec.done());
        ASSERT_TRUE(rec.waitDone());
        EXPECT_TRUE(rec.doneIsLast());
    }
    void expectCanaries() {
        for (const std::string& c : canaries) EXPECT_TRUE(exists(c)) << c;
    }
    void expectReportsInside(const EngineRecorder& rec) {
        for (const auto& [path, bytes] : rec.reports()) EXPECT_EQ(path.rfind(dir.path() + "/", 0), 0u) << path;
    }
};

TEST_F(CleanSwap, AnAncestorSwappedForALinkAfterTheScanIsNotFollowed) {
    testsupport::ScopedHome scoped(home);
    largeFiles(1, 3);
    ModuleInfo::modules() = testCatalogue({});
    scanAndTick(3);
    ASSERT_EQ(ModuleInfo::modules()[3].categories[1].files.size(), 3u);

    ASSERT_EQ(::rename((home + "/Docs/mid0").c_str(), (home + "/Docs/mid0.real").c_str()), 0);
    dir.symlink(outside / "mid0", "home/Docs/mid0");
    EngineRecorder rec;
    testing::internal::CaptureStdout();
    clean(3, rec);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(rec.reports().empty());
    for (int i = 0; i < 3; ++i) {
        const std::string path = home + "/Docs/mid0/f" + std::to_string(i);
        EXPECT_NE(out.find(path + "  is not deletable!"), std::string::npos) << out;
        EXPECT_TRUE(exists(home + "/Docs/mid0.real/f" + std::to_string(i)));
    }
    EXPECT_EQ(ModuleInfo::modules()[3].categories[1].files.size(), 3u);
    expectCanaries();
}

// An item that another one replaced under its name is not deleted, nor reported freed.
TEST_F(CleanSwap, AnItemReplacedAfterTheScanIsNotDeleted) {
    dir.writeSized("place/a", 10);
    dir.writeSized("place/b", 20);
    ModuleInfo::modules() = testCatalogue({folderCategory(platform::FileUrl::fromPath(dir / "place/"))});
    scanAndTick(1);
    ASSERT_EQ(ModuleInfo::modules()[1].categories[0].files.size(), 2u);
    // Another file under the same name (made first, so it cannot reuse the inode).
    dir.writeSized("place/a.new", 99);
    ASSERT_EQ(::rename((dir / "place/a.new").c_str(), (dir / "place/a").c_str()), 0);
    EngineRecorder rec;
    testing::internal::CaptureStdout();
    clean(1, rec);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(dir / "place/a" + "  is not deletable!"), std::string::npos) << out;
    EXPECT_EQ(rec.reports(), (std::vector<std::pair<std::string, std::int64_t>>{{dir / "place/b", 20}}));
    EXPECT_TRUE(exists(dir / "place/a"));
    EXPECT_FALSE(exists(dir / "place/b"));
}

// A child process keeps swapping folders below the ticked items for links to an outside
// folder while the clean runs; whatever the timing, nothing outside goes.
TEST_F(CleanSwap, FoldersSwappedForLinksWhileTheCleanRunsLeaveTheOutsideAlone) {
    testsupport::ScopedHome scoped(home);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        largeFiles(4, 40);
        tickedFolder(8, 60);
        Category place = folderCategory(platform::FileUrl::fromPath(dir / "place/"));
        ModuleInfo::modules() = testCatalogue({place});
        scanAndTick(1);
        scanAndTick(3);

        // Every swap as paths ready before the fork: the child only renames and links.
        struct Swap {
            std::string real, moved, target;
        };
        std::vector<Swap> swaps;
        for (int m = 0; m < 4; ++m) {
            const std::string mid = home + "/Docs/mid" + std::to_string(m);
            swaps.push_back({mid, mid + ".real", outside / ("mid" + std::to_string(m))});
        }
        for (int s = 0; s < 8; ++s) {
            const std::string sub = dir / ("place/ticked/s" + std::to_string(s));
            swaps.push_back({sub, sub + ".real", outside / ("s" + std::to_string(s))});
        }
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            const std::time_t deadline = std::time(nullptr) + 5;
            bool told = false;
            for (std::size_t n = 0; std::time(nullptr) < deadline; ++n) {
                const Swap& s = swaps[n % swaps.size()];
                if (::rename(s.real.c_str(), s.moved.c_str()) == 0) {
                    (void)::symlink(s.target.c_str(), s.real.c_str());
                    if (!told) {
                        (void)::write(ready[1], "x", 1);
                        told = true;
                    }
                    ::sched_yield();
                    (void)::unlink(s.real.c_str());
                    (void)::rename(s.moved.c_str(), s.real.c_str());
                }
            }
            _exit(0);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);

        EngineRecorder first, third;
        testing::internal::CaptureStdout();
        clean(1, first);
        clean(3, third);
        testing::internal::GetCapturedStdout();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        expectCanaries();
        expectReportsInside(first);
        expectReportsInside(third);
        // Start the next round from a fresh tree.
        testsupport::removeTree(dir / "place");
        testsupport::removeTree(home + "/Docs");
        testsupport::removeTree(outside.path());
        ::mkdir(outside.path().c_str(), 0700);
        canaries.clear();
    }
}

}  // namespace
