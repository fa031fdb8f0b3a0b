// Loads one category of generated nodes into the detail tab's outline, through the real tab
// on the offscreen platform, and times what a user waits for: showing the tab, scrolling the
// outline from top to bottom, a screen reader reading the last rows, a search and a sort.
//   dustpan_bench_detail_outline [nodes=1000000] [steps=2000]
#include "engine/ModuleInfo.h"
#include "tabs/DetailDD.h"
#include "tabs/DetailViewController.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The phases run in sequence on one tab, and each starts from the scroll position, search and
// order the one before it left, so moving a phase changes what the later figures mean.
// application.exec() is not called: the timed steps are direct calls, each followed by a forced
// repaint.
int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
    // Set before QApplication is constructed, because Qt picks its platform plugin there; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // The large-and-old-files module's first category, as a scan of a big home leaves it.
    std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    // A reference into the shared catalogue, so the nodes are put where the tab will read them.
    // Filling must finish before tab.view() is called.
    engine::Category& category = modules.at(3).categories.at(0);
    category.files.clear();
    category.files.reserve(static_cast<std::size_t>(count));
    const auto now = std::chrono::system_clock::now();
    for (long i = 0; i < count; ++i) {
        const std::string name = "file-" + std::to_string(i) + (i % 3 ? ".bin" : ".pdf");
        // findex equals the node's position in files. Sizes start one byte above 100 MiB and climb
        // by 7919 until the remainder wraps: node 113650 adds 899994350, node 113651 only 2269, so
        // a sort by size has to interleave many rising runs. Dates repeat every 20000 nodes.
        category.files.push_back(
            engine::FolderInfo::make({.findex = i,
                                      .name = name,
                                      .icon = platform::Icon::file(),
                                      .size = (i * 7919) % 900000000 + 104857601,
                                      .date = now - std::chrono::hours(i % 20000),
                                      .url = "/home/bench/Projects/p" + std::to_string(i % 25) + "/" + name}));
    }
    std::printf("nodes: %ld\n", count);

    tabs::DetailViewController tab;
    // Must name the module filled above, and be set before the view loads.
    tab.moduleIndex = 3;
    tab.tabIdentifier = QStringLiteral("largeAndOldFileDetail");

    auto start = Clock::now();
    QWidget* view = tab.view();  // loads the view, reads the catalogue into both lists
    view->resize(1060, 776);
    view->show();
    application.processEvents();
    // repaint() paints before it returns, where update() would only queue the paint and leave it
    // out of the time.
    tab.detailView->viewport()->repaint();
    std::printf("show: %.1f ms (load and first paint)\n", msSince(start));

    QScrollBar* bar = tab.detailView->verticalScrollBar();
    double longest = 0;
    start = Clock::now();
    for (int s = 0; s <= steps; ++s) {
        auto step = Clock::now();
        // Widened before multiplying: a maximum of 20000000 at step 2000 gives 40000000000, too
        // large for an int. Dividing last lets the final step land exactly on the maximum.
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * s / steps));
        tab.detailView->viewport()->repaint();
        longest = std::max(longest, msSince(step));
    }
    const double total = msSince(start);
    // The loop includes both ends, so 2000 steps make 2001 paints.
    std::printf("scroll top to bottom in %d steps: %.1f ms (%.2f ms a step, longest %.2f ms)\n", steps, total,
                total / (steps + 1), longest);

    longest = 0;
    start = Clock::now();
    bar->setValue(0);
    const int pages = 500;
    for (int p = 0; p < pages; ++p) {
        auto step = Clock::now();
        // The bar stops at its maximum, so in a short outline the remaining turns repaint the last
        // page.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        tab.detailView->viewport()->repaint();
        longest = std::max(longest, msSince(step));
    }
    std::printf("page down %d times: %.1f ms (longest %.2f ms)\n", pages, msSince(start), longest);

    // Each row's box is read on its own, far from the top of the outline.
    if (QAccessibleInterface* outline = QAccessible::queryAccessibleInterface(tab.detailView);
        outline && outline->tableInterface()) {
        QAccessibleTableInterface* table = outline->tableInterface();
        const int rows = table->rowCount();
        // Keeps the first row read from going negative: with 30 rows all 30 are read, from row 0.
        const int read = std::min(rows, 50);
        int ticked = 0;
        start = Clock::now();
        for (int r = rows - read; r < rows; ++r)
            if (QAccessibleInterface* cell = table->cellAt(r, tabs::DetailDD::NameColumn))
                ticked += cell->state().checked ? 1 : 0;
        const double spent = msSince(start);
        std::printf("screen reader reads the last %d rows with their boxes (%d ticked): %.1f ms (%.3f ms a row)\n",
                    read, ticked, spent, read > 0 ? spent / read : 0.0);
    }

    start = Clock::now();
    // With the default count, 11111 names contain this text: 99, 990 to 999, and so on up to
    // 990000 to 999999.
    tab.searchField->setText(QStringLiteral("file-99"));
    tab.detailView->viewport()->repaint();
    std::printf("search \"file-99\" (%d matches): %.1f ms\n", tab.detailDD->rowCount(), msSince(start));
    start = Clock::now();
    tab.searchField->clear();
    tab.detailView->viewport()->repaint();
    std::printf("clear the search: %.1f ms\n", msSince(start));

    start = Clock::now();
    // The item is found by its visible text, which must match exactly for the sort to run.
    for (QAction* item : tab.sortItems())
        if (item->text() == QLatin1String("Size")) tab.sortFunction(item);  // Descending is ticked
    tab.detailView->viewport()->repaint();
    std::printf("sort by size: %.1f ms\n", msSince(start));

    start = Clock::now();
    // Index 0 is taken after the sort, so this is the row now shown first.
    tab.checkTableRow(tab.detailDD->index(0, 0), 1);
    tab.detailView->viewport()->repaint();
    std::printf("tick one row: %.1f ms\n", msSince(start));

    start = Clock::now();
    tab.reloadData();
    tab.detailView->viewport()->repaint();
    std::printf("reload: %.1f ms\n", msSince(start));
    return 0;
}
