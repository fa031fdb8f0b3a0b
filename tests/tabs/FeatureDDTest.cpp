/*
 * Tests the feature list first as bare data and then as views draw it. Both tests start from the
 * same three-row fixture: one reads texts, icons, flags and row counts straight from the model,
 * the other attaches it to shown widgets and checks row heights and selection after a click.
 */
#include "tabs/FeatureCellDelegate.h"
#include "tabs/FeatureDD.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QListView>
#include <QTableView>
#include <QTest>

namespace {

using engine::Feature;
using tabs::FeatureDD;

// The last entry has an empty text and a name without a picture, so the null icon is covered
// beside one that loads.
std::vector<Feature> threeFeatures() {
    return {{"FeatureScan", "Finds the caches."}, {"FeatureReview", "<b>Shows</b> each item."}, {"NoSuchPicture", ""}};
}

TEST(FeatureDD, RowsInCatalogueOrderWithTextsAndPictures) {
    FeatureDD dd(threeFeatures());
    // In Fatal mode a broken model rule ends the program. The tester stays connected through both
    // setFeatures calls below, so their change signals are checked too.
    QAbstractItemModelTester tester(&dd, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(dd.rowCount(), 3);
    EXPECT_EQ(dd.cellViewName(), "featureCell");
    EXPECT_EQ(dd.delegate()->objectName(), "featureCell");
    EXPECT_EQ(dd.index(0).data().toString(), "Finds the caches.");
    EXPECT_EQ(dd.index(1).data(Qt::AccessibleTextRole).toString(), "<b>Shows</b> each item.");
    EXPECT_FALSE(dd.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(dd.index(2).data(Qt::DecorationRole).value<QIcon>().isNull());
    for (int row = 0; row < 3; ++row) EXPECT_FALSE(dd.flags(dd.index(row)) & Qt::ItemIsSelectable);

    dd.setFeatures({{"FeatureClean", "Removes them."}});
    EXPECT_EQ(dd.rowCount(), 1);
    EXPECT_EQ(dd.index(0).data().toString(), "Removes them.");
    dd.setFeatures({});
    EXPECT_EQ(dd.rowCount(), 0);
}

// Both kinds of view a layout may hold: rows of 80, and a click selects nothing.
TEST(FeatureDD, ViewsShowRowsOf80AndSelectNothing) {
    QTableView table;
    QListView list;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&table), static_cast<QAbstractItemView*>(&list)}) {
        FeatureDD dd(threeFeatures());
        dd.attach(view);
        view->resize(500, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        EXPECT_EQ(view->itemDelegate(), dd.delegate());
        for (int row = 0; row < 3; ++row) EXPECT_EQ(view->visualRect(dd.index(row)).height(), 80) << row;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(dd.index(1)).center());
        EXPECT_FALSE(view->selectionModel()->hasSelection());
        view->hide();
        // The model ends with this pass while the view lives on, so the view lets go of it first.
        view->setModel(nullptr);
    }
}

}  // namespace
