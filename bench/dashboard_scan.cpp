// Drives the dashboard's scan of the three cleaning modules over a generated home through the
// real window on the offscreen platform, with the engine's reports delivered by the window's
// main-queue pump, and prints how long the event loop was blocked at the longest and how
// often the path label was set.
//
//   dustpan_bench_dashboard_scan [FILES] [HOME]
//
// FILES (default 1000000) files are made by the shared tree generator (gentree.py, seed 1)
// into HOME (default <temporary folder>/dustpan-dashboard-home-FILES), which is kept and
// reused on the next run. A HOME that holds anything but such a tree is refused, so the
// generator never writes into a real folder. DUSTPAN_GENTREE names another generator.

#include "ui/MainQueuePump.h"
#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "ui/TabViewController.h"
#include "ui/TabViewSwitchController.h"
#include "engine/ModuleInfo.h"
#include "platform/ByteCountFormatter.h"
#include "tabs/DashboardViewController.h"
#include "tabs/PathLabelThrottle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string generator() {
    if (const char* chosen = std::getenv("DUSTPAN_GENTREE"); chosen && *chosen) return chosen;
    return DUSTPAN_GENTREE;
}

// Makes the tree unless HOME already holds one of that size; false with a message otherwise.
bool prepareHome(const std::string& home, long files) {
    const std::string marker = home + "/.dustpan-gentree-" + std::to_string(files);
    std::error_code ec;
    if (fs::exists(marker, ec)) return true;
    if (fs::exists(home, ec) && !fs::is_empty(home, ec)) {
        std::fprintf(stderr, "%s is not empty and holds no generated tree of %ld files; name a new folder\n",
                     home.c_str(), files);
        return false;
    }
    fs::create_directories(home, ec);
    std::printf("making %ld files in %s with %s ...\n", files, home.c_str(), generator().c_str());
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string count = std::to_string(files);
        ::execlp("python3", "python3", generator().c_str(), home.c_str(), count.c_str(), "1", nullptr);
        std::perror("python3");
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the tree generator failed\n");
        return false;
    }
    std::FILE* done = std::fopen(marker.c_str(), "w");
    if (done) std::fclose(done);
    return true;
}

tabs::DashboardViewController* findDashboard(app::MainWindow& window) {
    return window.findChild<tabs::DashboardViewController*>();
}

}  // namespace

int main(int argc, char** argv) {
    const long files = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string home =
        argc > 2 ? std::string(argv[2])
                 : (fs::temp_directory_path() / ("dustpan-dashboard-home-" + std::to_string(files))).string();
    if (files <= 0 || !prepareHome(home, files)) return 1;
    ::setenv("HOME", home.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication application(argc, argv);
    ui::MainQueuePump pump;
    engine::ModuleInfo::modules();  // the catalogue loads before the clock starts
    app::registerMainStoryboard();
    std::unique_ptr<app::MainWindow> window(app::instantiateMainWindow());
    if (!window) {
        std::fprintf(stderr, "the window could not be built\n");
        return 1;
    }
    window->show();
    tabs::DashboardViewController* dashboard = findDashboard(*window);
    QPushButton* scanButton = dashboard ? dashboard->view()->findChild<QPushButton*>("scanBTN") : nullptr;
    QLabel* pathLabel = dashboard ? dashboard->view()->findChild<QLabel*>("pathLabel") : nullptr;
    if (!scanButton || !pathLabel) {
        std::fprintf(stderr, "no dashboard in the window\n");
        return 1;
    }

    // A 1 ms ticker: the gap between two ticks is as long as the loop was kept from it.
    Clock::duration longestGap{};
    Clock::time_point longestAt{};
    Clock::time_point lastTick = Clock::now();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // The ticker also notes when the label was set, to the millisecond.
    std::vector<Clock::time_point> updateTimes;
    long seenUpdates = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        for (long u = dashboard->pathThrottle()->updates(); seenUpdates < u; ++seenUpdates) updateTimes.push_back(now);
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestAt = now;
        }
        lastTick = now;
    });

    bool finished = false;
    Clock::time_point start;
    // The window paints and the graphs read their first figures before the clock starts.
    QTimer::singleShot(500, [&] {
        lastTick = Clock::now();
        ticker.start(1);
        start = Clock::now();
        scanButton->click();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dashboard->doneModuleNumber() == 3 && scanButton->isEnabled()) {
            finished = true;
            application.quit();
        }
    });
    poll.start(20);
    application.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!finished) return 1;

    const long updates = dashboard->pathThrottle()->updates();
    std::size_t busiest = 0;
    for (std::size_t first = 0, last = 0; last < updateTimes.size(); ++last) {
        while (updateTimes[last] - updateTimes[first] >= std::chrono::seconds(1)) ++first;
        busiest = std::max(busiest, last - first + 1);
    }
    std::printf("%ld files: scan took %.2f s, found %s\n", files, seconds,
                platform::ByteCountFormatter::format(dashboard->totalScanSize()).c_str());
    std::printf("longest event-loop block: %.1f ms, %.2f s into the scan (longest pump turn %.1f ms in %zu turns)\n",
                ms(longestGap - std::chrono::milliseconds(1)), std::chrono::duration<double>(longestAt - start).count(),
                ms(pump.longestTurn()), pump.turns());
    std::printf("path-label updates: %ld, at most %zu in any one second", updates, busiest);
    if (seconds >= 1) std::printf(" (%.1f a second over the scan)", updates / seconds);
    std::printf("\n");
    std::printf("label: %s\n", pathLabel->text().toStdString().c_str());
    return 0;
}
