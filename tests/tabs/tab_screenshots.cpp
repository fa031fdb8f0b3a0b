// Saves pictures of the real window's scan tabs for people to look at: the dashboard after a
// completed scan of the home folder and module 1's overview tab in the middle of its own scan.
//   dustpan_tab_screenshots OUTDIR
// Scans $HOME: run it on a made-up home (scripts/screenshot does).
#include "ui/MainQueuePump.h"
#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "ui/TabViewController.h"
#include "engine/ModuleInfo.h"
#include "tabs/DashboardViewController.h"
#include "tabs/OverviewViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs the loop until `pred` holds, checking every few milliseconds; false after a minute.
bool waitFor(const std::function<bool()>& pred) {
    QElapsedTimer clock;
    clock.start();
    while (!pred()) {
        if (clock.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

bool save(app::MainWindow& window, const QString& file) {
    if (window.grab().save(file)) {
        std::printf("saved %s\n", qPrintable(file));
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dustpan_tab_screenshots OUTDIR\n");
        return 2;
    }
    QApplication application(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    ui::MainQueuePump pump;
    ui::TabViewController::setAnimationDuration(0);
    app::registerMainStoryboard();
    std::unique_ptr<app::MainWindow> window(app::instantiateMainWindow());
    if (!window) return 1;
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    auto* dashboard = window->findChild<tabs::DashboardViewController*>();
    auto* overview = window->findChild<tabs::OverviewViewController*>();
    if (!dashboard || !overview) return 1;
    QTest::qWait(1500);  // the graphs' first figures and the disk's folder sizes

    auto* scan = dashboard->view()->findChild<QPushButton*>("scanBTN");
    scan->click();
    if (!waitFor([&] { return dashboard->doneModuleNumber() == 3 && scan->isEnabled(); })) return 1;
    QTest::qWait(300);
    if (!save(*window, out + "/dashboard-scanned.png")) return 1;

    // Module 1's row of the module list, as a user picks it.
    auto* modules = window->findChild<QListView*>(QStringLiteral("moduleView"));
    if (!modules || !modules->model()) return 1;
    QTest::mouseClick(modules->viewport(), Qt::LeftButton, {},
                      modules->visualRect(modules->model()->index(1, 0)).center());
    if (!waitFor([&] { return overview->isViewLoaded() && overview->view()->isVisible(); })) return 1;
    QTest::qWait(300);
    auto* overviewScan = overview->view()->findChild<QPushButton*>("scanBTN");
    // A title between 1% and 99% and a path shown: the scan is under way.
    const QRegularExpression midway(QStringLiteral("^[1-9][0-9]?%$"));
    overviewScan->click();
    auto* path = overview->view()->findChild<QLabel*>(QStringLiteral("pathLabel"));
    const bool caught = waitFor([&] {
        return (midway.match(overviewScan->text()).hasMatch() && !path->text().isEmpty()) ||
               overview->scanStatus() == 1;
    });
    if (!caught || overview->scanStatus() == 1) {
        std::fprintf(stderr, "the overview's scan ended before a picture of it under way; give it a larger home\n");
        return 1;
    }
    if (!save(*window, out + "/overview-scanning.png")) return 1;
    waitFor([&] { return overview->scanStatus() == 1; });
    return 0;
}
