// Saves a picture of the main window on a module's detail tab after a real scan of $HOME:
// the first category's first folder with children expanded and one of them ticked, so its
// box shows mixed. For the screenshot script.
//   dustpan_detail_screenshot OUT.png [MODULE=2]
#include "app/MainStoryboard.h"
#include "app/MainWindow.h"
#include "ui/RunRegistry.h"
#include "ui/TabViewController.h"
#include "app/ViewController.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "tabs/DetailDD.h"
#include "tabs/DetailViewController.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [MODULE]\n", argv[0]);
        return 2;
    }
    const int module = argc > 2 ? std::atoi(argv[2]) : 2;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dustpan"));
    // Without slides the picture cannot catch two tabs halfway through a switch.
    ui::TabViewController::setAnimationDuration(0);
    app::registerMainStoryboard();
    app::MainWindow* window = app::instantiateMainWindow();
    if (!window) return 1;
    window->show();
    (void)QTest::qWaitForWindowExposed(window);

    bool done = false;
    // The scan is started directly and not from a tab, so the run is entered in the registry by
    // hand; the done callback takes it out again.
    ui::RunRegistry::shared().begin(module);
    engine::ModuleInfo::scan(module, {}, {}, [&] {
        done = true;
        ui::RunRegistry::shared().end(module);
    });
    // Runs the main queue's blocks on this thread until the done callback has set the flag, which
    // it captures by reference.
    if (!platform::MainQueue::shared().runUntil([&] { return done; })) return 1;

    // Indexed by module number, with an empty entry to fill place 0, so module 2 gives
    // "applicationJunkDetail".
    const char* identifiers[] = {"", "systemJunkDetail", "applicationJunkDetail", "largeAndOldFileDetail"};
    if (module < 1 || module > 3) return 2;
    window->contentViewController()->switchTabTo(QLatin1String(identifiers[module]));
    auto* tab = qobject_cast<tabs::DetailViewController*>(
        window->contentViewController()->getTabViewController()->currentViewController());
    if (!tab || !tab->detailDD) return 1;
    for (int r = 0; r < tab->detailDD->rowCount(); ++r) {
        const QModelIndex folder = tab->detailDD->index(r, 0);
        // Ticking one of two or more children leaves the folder mixed, while ticking an only child
        // would tick the folder whole, so folders with fewer than two are passed over.
        if (tab->detailDD->rowCount(folder) < 2) continue;
        tab->detailView->expand(folder);
        tab->detailView->setCurrentIndex(folder);
        tab->checkTableRow(tab->detailDD->index(0, 0, folder), 1);
        break;
    }
    QTest::qWait(300);
    if (!window->grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
    std::printf("Saved %s\n", argv[1]);
    // The window has to go while the QApplication on the stack still exists, as widgets may not
    // outlive it.
    delete window;
    return 0;
}
