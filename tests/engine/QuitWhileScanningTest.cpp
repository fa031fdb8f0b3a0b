// Quitting while scans run: the workers go on until the process ends and must find every
// value they read still in place while the program's statics are torn down.
#include "EngineRecorder.h"
#include "engine/LanguageInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Bundle.h"
#include "platform/FileUrl.h"
#include "platform/Places.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <malloc.h>
#include <thread>

using engine::Category;
using engine::FolderInfo;
using engine::LanguageInfo;
using engine::ModuleInfo;
using testsupport::ForkedChild;
using testsupport::TempDir;

namespace {

// Made before the engine's own statics (this file links first), so torn down after them:
// once armed, it keeps the exiting process alive a while for the workers, then checks that
// what they read is still there.
std::atomic<bool> armed{false};
char expectedApplications[4096];

struct LateCheck {
    ~LateCheck() {
        if (!armed) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const std::vector<std::string>& blackList = LanguageInfo::BLACK_LIST;
        bool intact = blackList.size() == 2 && blackList[0] == "Xcode.app" && blackList[1] == "XAMPP" &&
                      platform::Places::applicationsFolder() == expectedApplications &&
                      platform::Bundle::root() == DUSTPAN_TEST_BUNDLE && FolderInfo::keysToRead().size() == 10 &&
                      platform::PlistValue()["key"].text() == nullptr;
        if (!intact) _exit(3);
    }
} lateCheck;

}  // namespace

TEST(QuitWhileScanning, ExitingDuringABigScanEndsCleanly) {
    TempDir dir;
    // Many applications, so the localization scans spend their time listing them, and a home
    // of many files for the large-and-old-files walk.
    for (int i = 0; i < 1500; ++i) dir.mkdir("apps/App" + std::to_string(i) + ".app");
    for (int i = 0; i < 1500; ++i) dir.writeSized("home/d" + std::to_string(i % 40) + "/f" + std::to_string(i), 1);

    for (int delay : {0, 2, 5, 10}) {
        SCOPED_TRACE("exit after " + std::to_string(delay) + " ms");
        EXPECT_CHILD_OK(ForkedChild::run([&]() -> std::string {
            // Freed memory is overwritten at once, so reading a torn-down value fails loudly.
            ::mallopt(M_PERTURB, 0xa5);
            ::setenv("HOME", (dir / "home").c_str(), 1);
            platform::Places::setApplicationsFolder(dir / "apps");
            std::snprintf(expectedApplications, sizeof expectedApplications, "%s", (dir / "apps").c_str());
            armed = true;
            std::vector<Category> categories;
            for (int i = 0; i < 12; ++i) {
                Category languages = folderCategory("");
                languages.type = "Localization";
                categories.push_back(languages);
                categories.push_back(folderCategory(platform::FileUrl::fromPath(dir / "home/")));
            }
            ModuleInfo::modules() = testCatalogue(categories);
            for (int round = 0; round < 3; ++round) {
                ModuleInfo::scan(1, {}, {}, {});
                ModuleInfo::scan(3, {}, {}, {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            platform::MainQueue::shared().drain();
            std::exit(0);
        }));
    }
}
