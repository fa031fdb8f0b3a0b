/*
 * Compares what the accessibility interface of a tick tree reports for a row with what the model
 * holds for that row. A model of 600 top rows, some with children and some of those expanded, is
 * shown in a small view, then scrolled to three places in both scroll modes. At each place a
 * sample of rows is read by its position in the whole outline.
 */
#include "tabs/TickTreeView.h"

#include <QAccessible>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// `rows` top rows of two columns, every `every`-th with three children; ticks vary by row.
void fill(QStandardItemModel& model, int rows, int every) {
    model.setColumnCount(2);
    auto item = [](const QString& name, int n) {
        auto* it = new QStandardItem(name);
        it->setCheckable(true);
        // The remainders 0, 1 and 2 are unchecked, partially checked and checked, so neighbouring
        // rows differ and a reading taken from the row next door shows up.
        it->setCheckState(static_cast<Qt::CheckState>(n % 3));
        return QList<QStandardItem*>{it, new QStandardItem(QString::number(n))};
    };
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem*> top = item(QStringLiteral("row %1").arg(r), r);
        // Children take their tick from r + c + 1: under row 7 the numbers are 8, 9 and 10, which
        // give checked, unchecked and partially checked.
        if (every > 0 && r % every == 0)
            for (int c = 0; c < 3; ++c) top[0]->appendRow(item(QStringLiteral("row %1.%2").arg(r).arg(c), r + c + 1));
        model.appendRow(top);
    }
}

// (checked, mixed) as a screen reader hears the cell.
std::pair<bool, bool> heard(QAccessibleInterface* cell) {
    const QAccessible::State state = cell->state();
    return {bool(state.checked), bool(state.checkStateMixed)};
}

std::pair<bool, bool> shown(const QModelIndex& index) {
    const int tick = index.data(Qt::CheckStateRole).toInt();
    return {tick == Qt::Checked, tick == Qt::PartiallyChecked};
}

TEST(TickTreeView, EachShownRowIsReadWithItsOwnBoxWhereverTheOutlineIsScrolled) {
    QStandardItemModel model;
    fill(model, 600, 7);
    tabs::TickTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    // Steps of 14 open every second parent: rows 0 and 14 expand while row 7 stays collapsed. That
    // is 43 expanded rows with three children each, so 729 rows are shown.
    for (int r = 0; r < model.rowCount(); r += 14) view.expand(model.index(r, 0));
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The rows as shown, counted from the top.
    std::vector<QModelIndex> rows;
    for (QModelIndex at = model.index(0, 0); at.isValid(); at = view.indexBelow(at)) rows.push_back(at);
    QAccessibleInterface* outline = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(outline && outline->tableInterface());
    ASSERT_EQ(outline->tableInterface()->rowCount(), static_cast<int>(rows.size()));

    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
        view.setVerticalScrollMode(mode);
        for (const double place : {0.0, 0.5, 1.0}) {
            QScrollBar* bar = view.verticalScrollBar();
            bar->setValue(bar->minimum() + static_cast<int>(place * (bar->maximum() - bar->minimum())));
            QCoreApplication::processEvents();
            // Most sampled rows lie outside the 300 pixel high view, so cells scrolled out of
            // sight are read too.
            for (int r = 0; r < static_cast<int>(rows.size()); r += 5) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " at " << place << " row " << r);
                QAccessibleInterface* cell = outline->tableInterface()->cellAt(r, 0);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->text(QAccessible::Name), rows[r].data().toString());
                EXPECT_EQ(heard(cell), shown(rows[r]));
            }
        }
    }
}

}  // namespace
