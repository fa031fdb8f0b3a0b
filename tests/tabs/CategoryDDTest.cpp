/*
 * Checks the list model of one module's categories against a small catalogue planted in
 * ModuleInfo::modules(). The fixture gives module 2 three categories, and each test builds a
 * CategoryDD for that index, loads it with reloadData and reads the rows back through item roles.
 * The model answers from its own copy, so edits to the live catalogue show up after reloadData or
 * reloadStates and not before. Selections and box clicks leave through callbacks. The catalogue is
 * shared by the whole process, which is why the fixture saves and restores it around each test.
 */
#include "engine/ModuleInfo.h"
#include "tabs/CategoryDD.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <gtest/gtest.h>

using engine::Category;
using engine::ModuleInfo;
using tabs::CategoryDD;

namespace {

Category category(std::string title, std::int64_t size, engine::CheckState state, std::string image = "Trash") {
    Category c;
    c.title = std::move(title);
    // Reads c.title and not the parameter, which was moved from on the line before.
    c.description = c.title + " description";
    c.image = std::move(image);
    c.size = size;
    c.state = state;
    return c;
}

class CategoryModel : public ::testing::Test {
protected:
    void SetUp() override {
        saved = ModuleInfo::modules();
        // Makes index 2 exist whatever the catalogue held before.
        ModuleInfo::modules().resize(5);
        // One category per check state, with sizes whose texts differ in form: 0 gives "Zero KB",
        // 2000 gives "2 KB" and 5 gives "5 bytes".
        ModuleInfo::modules()[2].categories = {category("A", 0, 0), category("B", 2000, -1, "NoSuchPicture"),
                                               category("C", 5, 1)};
    }
    void TearDown() override { ModuleInfo::modules() = saved; }
    std::vector<engine::Module> saved;
};

TEST_F(CategoryModel, RowsInCatalogueOrderWithTheirTexts) {
    CategoryDD dd(2);
    // Declared after the model, so it is destroyed first and never observes a dead one. In Fatal
    // mode a broken model rule ends the run.
    QAbstractItemModelTester tester(&dd, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(dd.rowCount(), 0);  // nothing until reloaded
    dd.reloadData(2);
    ASSERT_EQ(dd.rowCount(), 3);
    const std::tuple<const char*, Qt::CheckState, const char*> rows[] = {
        {"A", Qt::Unchecked, "Zero KB"}, {"B", Qt::PartiallyChecked, "2 KB"}, {"C", Qt::Checked, "5 bytes"}};
    for (int r = 0; r < 3; ++r) {
        const QModelIndex i = dd.index(r, 0);
        EXPECT_EQ(i.data().toString(), std::get<0>(rows[r]));
        EXPECT_EQ(i.data(Qt::CheckStateRole).toInt(), std::get<1>(rows[r]));
        // Only the start is compared: the size text comes first, and whatever follows it is left
        // open.
        EXPECT_TRUE(i.data(Qt::AccessibleDescriptionRole).toString().startsWith(std::get<2>(rows[r])));
        EXPECT_EQ(i.data(Qt::SizeHintRole).toSize().height(), 69);
    }
    EXPECT_FALSE(dd.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(dd.index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());  // picture not in the bundle
}

TEST_F(CategoryModel, ShowsTheCopyUntilReloaded) {
    CategoryDD dd(2);
    dd.reloadData(2);
    ModuleInfo::modules()[2].categories[0].state = 1;
    ModuleInfo::modules()[2].categories[0].size = 1000;
    EXPECT_EQ(dd.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    dd.reloadData(2);
    EXPECT_EQ(dd.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(dd.categories()[0].size, 1000);
}

TEST_F(CategoryModel, StatesAreReadAgainWithoutTheNodeLists) {
    CategoryDD dd(2);
    QAbstractItemModelTester tester(&dd, QAbstractItemModelTester::FailureReportingMode::Fatal);
    dd.reloadData(2);
    auto& live = ModuleInfo::modules()[2].categories;
    live[1].state = 1;
    live[1].size = 7;
    // State, size and list change together, so the checks below can tell which of them
    // reloadStates takes over.
    live[1].files.push_back(engine::FolderInfo::make());
    dd.reloadStates();
    EXPECT_EQ(dd.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(dd.categories()[1].size, 7);
    EXPECT_TRUE(dd.categories()[1].files.empty());  // the lists stay as last reloaded
    // Three copied rows now face two live ones, so refreshing row by row would no longer match.
    live.pop_back();
    dd.reloadStates();  // other rows: a full reload
    EXPECT_EQ(dd.rowCount(), 2);
}

TEST_F(CategoryModel, SelectionAndBoxesGoToTheCallbacks) {
    std::vector<int> selected;
    std::vector<std::pair<int, engine::CheckState>> ticked;
    CategoryDD dd(2, [&](int row) { selected.push_back(row); });
    dd.setOnCheck([&](int row, engine::CheckState s) { ticked.emplace_back(row, s); });
    dd.reloadData(2);
    EXPECT_TRUE(dd.shouldSelectRow(2));
    EXPECT_EQ(selected, std::vector<int>{2});
    // A request for the mixed state reaches the callback as 1, while Unchecked arrives as 0.
    EXPECT_TRUE(dd.setData(dd.index(1, 0), Qt::PartiallyChecked, Qt::CheckStateRole));
    EXPECT_TRUE(dd.setData(dd.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(ticked, (std::vector<std::pair<int, engine::CheckState>>{{1, 1}, {2, 0}}));
    EXPECT_EQ(ModuleInfo::modules()[2].categories[2].state, 1);  // the model itself writes nothing
    dd.setTicksEnabled(false);
    EXPECT_FALSE(dd.setData(dd.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(dd.index(0, 0).flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(ticked.size(), 2u);
}

TEST_F(CategoryModel, ModuleOutsideTheCatalogueHasNoRows) {
    CategoryDD dd(2);
    // 42 lies past the five entries: the index is kept, but the model stays empty.
    dd.reloadData(42);
    EXPECT_EQ(dd.rowCount(), 0);
    EXPECT_EQ(dd.moduleIndex(), 42);
}

}  // namespace
