// Whatever an engine callback captured is released on the main thread, whichever thread held
// the last copy of it: so callbacks may capture objects of the main thread.
#include "EngineRecorder.h"
#include "engine/FolderInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/Places.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using engine::Category;
using engine::FolderInfo;
using engine::ModuleInfo;
using platform::GlobalQueue;
using platform::MainQueue;
using testsupport::TempDir;

namespace {

// Records on which thread each probe went away.
class Releases {
public:
    // A probe can't be copied, so it dies once, on whichever thread drops the last shared_ptr to
    // it. It keeps a plain pointer to its owner, so the Releases must outlive every callback that
    // still holds one.
    struct Probe {
        explicit Probe(Releases* owner) : owner(owner) {}
        Probe(const Probe&) = delete;
        ~Probe() { owner->released(); }
        Releases* owner;
    };
    // The count goes up before the probe exists, so allGone() can't find the two counts equal
    // while this probe is alive.
    std::shared_ptr<Probe> probe() {
        {
            std::lock_guard lock(mutex_);
            ++made_;
        }
        return std::make_shared<Probe>(this);
    }
    void released() {
        // The lock is needed because a probe may go away on a worker while the main thread is
        // asking for the counts.
        std::lock_guard lock(mutex_);
        ++gone_;
        if (std::this_thread::get_id() != main_) ++offMain_;
    }
    bool allGone() {
        std::lock_guard lock(mutex_);
        return gone_ == made_;
    }
    int offMain() {
        std::lock_guard lock(mutex_);
        return offMain_;
    }

private:
    std::mutex mutex_;
    // Taken where the fixture is constructed, which must be the thread that later drains the main
    // queue, or proper releases would count as off main.
    std::thread::id main_ = std::this_thread::get_id();
    int made_ = 0, gone_ = 0, offMain_ = 0;
};

class CallbackLifetime : public ::testing::Test {
protected:
    TempDir dir;
    Releases releases;

    void SetUp() override {
        dir.write("place/a", "aaa");
        dir.write("place/sub/b", "bb");
        dir.mkdir("apps/One.app/share/locale/xx");
        dir.write("home/Documents/file", "x");
        platform::Places::setApplicationsFolder(dir / "apps");
    }
    void TearDown() override { platform::Places::setApplicationsFolder("/opt"); }

    // Each engine entry point, every callback holding a probe.
    std::vector<std::pair<std::string, std::function<void()>>> entryPoints() {
        // Each use makes a fresh probe, and does so when the entry point is called, not when this
        // list is built. The callbacks share no probe, so one that is let go on a worker is
        // counted on its own.
        auto progress = [this] {
            return engine::Progress([p = releases.probe()](const std::string&, std::int64_t) {});
        };
        auto percent = [this] { return engine::ShowPercent([p = releases.probe()](float) {}); };
        auto done = [this] { return engine::Done([p = releases.probe()] {}); };
        return {
            {"scan", [=] { ModuleInfo::scan(1, progress(), percent(), done()); }},
            {"large-and-old scan", [=] { ModuleInfo::scan(3, progress(), percent(), done()); }},
            {"clean", [=] { ModuleInfo::cleanModule(1, progress(), percent(), done()); }},
            {"folder sizing",
             [this] { FolderInfo::asyncGetFolderSize(dir / "place", [p = releases.probe()](std::int64_t) {}); }},
            {"folder usage",
             [this] {
                 FolderInfo::asyncGetFolderUsageWithFilter(
                     dir.path(), [p = releases.probe()](const std::string&) { return false; },
                     [p = releases.probe()](std::map<std::string, std::int64_t>) {});
             }},
        };
    }
    void catalogue() {
        Category photo = folderCategory("");
        photo.type = "Photo";
        Category languages = folderCategory("");
        languages.type = "Localization";
        // Replaces the whole list, so nothing an earlier entry point left in it is carried into
        // the next call.
        ModuleInfo::modules() =
            testCatalogue({folderCategory(platform::FileUrl::fromPath(dir / "place/")), photo, languages});
    }
    // Each turn waits for the workers before it compares the counts, so copies they were still to
    // drop are included. The 30 seconds bound the wait for a probe that never goes.
    void drainUntilAllGone() {
        EXPECT_TRUE(MainQueue::shared().runUntil([&] {
            GlobalQueue::waitIdle();
            return releases.allGone();
        }, std::chrono::seconds(30)));
    }
};

TEST_F(CallbackLifetime, CapturesAreReleasedOnTheMainThreadWhoeverLetsGoLast) {
    testsupport::ScopedHome home(dir / "home");
    for (auto& [name, call] : entryPoints()) {
        SCOPED_TRACE(name);
        // The workers finish and drop their copies before the main queue runs at all.
        catalogue();
        call();
        GlobalQueue::waitIdle();
        drainUntilAllGone();
        // The count is never reset, so a release off the main thread in one entry point also fails
        // the checks of those after it.
        EXPECT_EQ(releases.offMain(), 0);

        // The main queue runs as fast as it can while the workers go on.
        for (int round = 0; round < 20; ++round) {
            catalogue();
            call();
            drainUntilAllGone();
        }
        EXPECT_EQ(releases.offMain(), 0);
    }
}

}  // namespace
