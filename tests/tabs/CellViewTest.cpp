/*
 * Sends real mouse clicks through the item delegates of the detail tree and the category list and
 * records what the models ask of their owner. A click on a box travels from the view to the
 * delegate, then to the model's setData and on to the callback set with setOnCheck. The state
 * asked for is the one after the click, and the nodes themselves stay as they were. Each view must
 * be on screen before a click, because the click position is computed from the laid-out row.
 */
#include "engine/ModuleInfo.h"
#include "tabs/CategoryCellView.h"
#include "tabs/CategoryDD.h"
#include "tabs/DetailCellView.h"
#include "tabs/DetailDD.h"

#include <QListView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using engine::CheckState;
using engine::FolderInfo;
using engine::FolderInfoPtr;

namespace {

// Clicks go through the real view and its delegate to the model's owner.
TEST(DetailCellView, BoxClickAsksForTheStateAfterTheClick) {
    // One node for each state, named after it, so the recorded requests show which row was hit.
    std::vector<FolderInfoPtr> files = {FolderInfo::make({.findex = 0, .name = "off", .checked = 0}),
                                        FolderInfo::make({.findex = 1, .name = "mixed", .checked = -1}),
                                        FolderInfo::make({.findex = 2, .name = "on", .checked = 1})};
    tabs::DetailDD dd(files);
    dd.reloadData(files);
    std::vector<std::pair<std::string, CheckState>> asked;
    dd.setOnCheck([&](const QModelIndex& i, CheckState s) { asked.emplace_back(dd.nodeAt(i)->name, s); });

    QTreeView view;
    tabs::DetailCellView cell;
    EXPECT_EQ(cell.objectName(), "detailCell");
    view.setItemDelegate(&cell);
    view.setUniformRowHeights(true);
    view.setModel(&dd);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.visualRect(dd.index(0, 0)).height(), 46);

    for (int r = 0; r < 3; ++r) {
        // The delegate itself says where the box lies within the row, so the click follows its
        // layout.
        const QRect box = cell.checkRect(view.visualRect(dd.index(r, 0)));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
    }
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(dd.index(0, 0)).center());  // the name
    // Off and mixed both ask for 1, on asks for 0. The later click on the name adds no fourth
    // entry.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, CheckState>>{{"off", 1}, {"mixed", 1}, {"on", 0}}));
    EXPECT_EQ(files[0]->checked, 0);  // only the owner ticks

    dd.setTicksEnabled(false);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.checkRect(view.visualRect(dd.index(0, 0))).center());
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_FALSE(view.grab().isNull());
}

TEST(CategoryCellView, BoxClickAndPaint) {
    // Takes a copy, since the shared catalogue is overwritten below and put back at the end.
    auto saved = engine::ModuleInfo::modules();
    engine::ModuleInfo::modules().resize(5);
    engine::Category c;
    c.title = "Caches";
    c.image = "UserCaches";
    c.state = -1;
    engine::ModuleInfo::modules()[1].categories = {c};
    tabs::CategoryDD dd(1);
    dd.reloadData(1);
    std::vector<std::pair<int, CheckState>> asked;
    dd.setOnCheck([&](int row, CheckState s) { asked.emplace_back(row, s); });

    QListView view;
    tabs::CategoryCellView cell;
    EXPECT_EQ(cell.objectName(), "categoryCell");
    view.setItemDelegate(&cell);
    view.setModel(&dd);
    view.resize(320, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.visualRect(dd.index(0, 0)).height(), 69);
    // The category starts mixed (-1), so the click asks for 1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.checkRect(view.visualRect(dd.index(0, 0))).center());
    EXPECT_EQ(asked, (std::vector<std::pair<int, CheckState>>{{0, 1}}));
    EXPECT_FALSE(view.grab().isNull());
    engine::ModuleInfo::modules() = saved;
}

}  // namespace
