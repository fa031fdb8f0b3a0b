// The detail tab in the real window over a scanned fixture home: clicks on the real boxes,
// the real search field, the real sort menu and the real confirmation.
#include "app/MainWindow.h"
#include "ui/RunRegistry.h"
#include "ui/TabViewController.h"
#include "app/ViewController.h"
#include "engine/ModuleInfo.h"
#include "guisupport/MainWindowHarness.h"
#include "look/UIInfo.h"
#include "platform/ByteCountFormatter.h"
#include "platform/Dispatch.h"
#include "support/TempDir.h"
#include "tabs/CategoryCellView.h"
#include "tabs/CategoryDD.h"
#include "tabs/DetailCellView.h"
#include "tabs/DetailDD.h"
#include "tabs/DetailViewController.h"
#include "tabs/TickBox.h"
#include "tabs/TickCellView.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <memory>

using engine::CheckState;
using engine::FolderInfoPtr;
using engine::ModuleInfo;
using tabs::DetailViewController;
using testsupport::exists;

namespace {

using Names = std::vector<std::string>;

// Gives each test a fresh folder tree, a catalogue whose module 1 points at it, the real window
// after a finished scan, and the detail tab opened on it. Tests act through the click helpers and
// then compare two sides: the tab's models for what is shown, and the catalogue's nodes for what
// is stored. The catalogue, the run registry and the work queues are shared by the process, which
// is why SetUp saves the catalogue and TearDown settles the queues before restoring it.
class DetailTab : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything else, because gtest runs TearDown even after a fatal failure in
        // SetUp, and TearDown writes this copy back.
        saved_ = ModuleInfo::modules();
        // The sizes are all far apart so that a size sort has one right answer: alpha 4000,
        // Documents 500 + 2000 + 700 = 3200, My Doc.txt 1000, Music 300 + 200 = 500, Zeta 50.
        home_.write("junk/Documents/a.txt", std::string(500, 'a'));
        home_.write("junk/Documents/b.txt", std::string(2000, 'b'));
        home_.write("junk/Documents/c.txt", std::string(700, 'c'));
        home_.write("junk/Music/doc-song.mp3", std::string(300, 'm'));
        home_.write("junk/Music/b.mp3", std::string(200, 'm'));
        home_.write("junk/My Doc.txt", std::string(1000, 'd'));
        home_.write("junk/Zeta", std::string(50, 'z'));
        home_.write("junk/alpha", std::string(4000, 'a'));
        home_.write("other/x1", std::string(10, 'x'));
        home_.write("other/x2", std::string(20, 'x'));
        home_.write("other/caf\xe9.txt", std::string(30, 'x'));  // a name that is not UTF-8

        std::vector<engine::Module> catalogue = saved_;
        engine::Category files;
        files.title = "Fixture Files";
        files.image = "UserCaches";
        files.description = "Files of the fixture home";
        // The order in which the places are added here is the catalogue order that kCatalogueOrder
        // repeats, so the two must be changed together.
        for (const char* place : {"Documents", "Music"})
            files.urls.emplace_back(url("junk/" + std::string(place)), "Folder", 0);
        for (const char* place : {"My Doc.txt", "Zeta", "alpha"})
            files.urls.emplace_back(url("junk/" + std::string(place)), "File", 0);
        engine::Category other;
        other.title = "Other Files";
        other.image = "Trash";
        // This category names one folder instead of listing places, and the three files inside it
        // become its rows.
        other.url = engine::FolderUrl(url("other"));
        // Module 1 alone is replaced; the others keep their entries. at() throws if the catalogue
        // has no such module, instead of writing past its end.
        catalogue.at(1).categories = {files, other};
        ModuleInfo::modules() = catalogue;

        harness_ = std::make_unique<guitest::MainWindowHarness>();
        harness_->show();
        // The scan comes before the tab is opened, so the first load already finds files to show.
        scan();
        harness_->content()->switchTabTo("systemJunkDetail");
        tab = harness_->tab<DetailViewController>(2);
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(tab->isViewLoaded());
        ASSERT_NE(tab->detailDD, nullptr);
        // The testers follow the two models through every change a test makes and report broken
        // index, parent or row count rules.
        detailTester_ = std::make_unique<QAbstractItemModelTester>(tab->detailDD);
        categoryTester_ = std::make_unique<QAbstractItemModelTester>(tab->categoryDD);
        // A fixed size gives the rows real rectangles inside the viewport, which the click helpers
        // need.
        tab->detailView->resize(900, 600);
    }

    // The order matters. The testers watch models that belong to the tab, so they go before the
    // window. Then background work is waited for and its queued completions are run, so that
    // nothing late touches the catalogue of the next test. Restoring the catalogue comes last,
    // when no work is left that uses it.
    void TearDown() override {
        detailTester_.reset();
        categoryTester_.reset();
        harness_.reset();
        platform::GlobalQueue::waitIdle();
        platform::MainQueue::shared().drain();
        ModuleInfo::modules() = saved_;
    }

    std::string url(const std::string& relative) const { return "file://" + (home_ / relative); }

    // A scan of module 1 as the dashboard and the overview run one: the run registry hears
    // of its start and of its end. `tell` false is a scan that the tab never hears of.
    void scan(bool tell = true) {
        bool done = false;
        if (tell) ui::RunRegistry::shared().begin(1);
        // The two empty arguments leave out the progress and percent callbacks; these tests need
        // just the completion.
        ModuleInfo::scan(1, {}, {}, [&] {
            done = true;
            if (tell) ui::RunRegistry::shared().end(1);
        });
        ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return done; }));
        QCoreApplication::processEvents();  // what the window does after the run's completion
    }

    // Returns a reference into the live catalogue, so a test reads the current state, including
    // changes made by a click or a rescan.
    engine::Category& category(int c) { return ModuleInfo::modules()[1].categories[static_cast<std::size_t>(c)]; }
    // Finds a top-level node by name, or null if there is none. Callers use the result at once, so
    // the name has to exist. A rescan puts new nodes in place, so a pointer fetched earlier stands
    // for the old state and has to be fetched again.
    FolderInfoPtr catalogueNode(int c, const std::string& name) {
        for (const FolderInfoPtr& n : category(c).files)
            if (n->name == name) return n;
        return nullptr;
    }

    // Reads the model and not the view, so the children of a collapsed folder are listed as well.
    Names shown(const QModelIndex& parent = QModelIndex()) const {
        Names out;
        for (int r = 0; r < tab->detailDD->rowCount(parent); ++r)
            out.push_back(tab->detailDD->index(r, 0, parent).data().toString().toStdString());
        return out;
    }
    // Used for a folder's children, whose order the tests do not take for granted.
    static Names sorted(Names names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    Names childrenOf(const std::string& name) {
        Names out;
        for (const FolderInfoPtr& child : catalogueNode(0, name)->children) out.push_back(child->name);
        return out;
    }
    // Looks the row up by its text at each call. An index does not survive a model reset, so tests
    // ask for it again after a search, sort or reload. A missing name records a failure and gives
    // an invalid index, and the test goes on.
    QModelIndex row(const std::string& name, const QModelIndex& parent = QModelIndex()) const {
        for (int r = 0; r < tab->detailDD->rowCount(parent); ++r) {
            QModelIndex index = tab->detailDD->index(r, 0, parent);
            if (index.data().toString().toStdString() == name) return index;
        }
        ADD_FAILURE() << "no row " << name;
        return {};
    }
    // Turns Qt's numbers into the engine's: Qt's unchecked 0 stays 0, partially checked 1 becomes
    // -1 and checked 2 becomes 1. An index without a check state also reads as 0, so this cannot
    // tell a missing box from an empty one.
    CheckState boxOf(const QModelIndex& index) const {
        return tabs::TickBox::fromQt(index.data(Qt::CheckStateRole).toInt());
    }

    // The delegate draws the box and knows its rectangle, so the helpers ask it for the spot to
    // click instead of repeating the layout. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value.
    static tabs::TickCellView* cellOf(QAbstractItemView* view) {
        auto* cell = qobject_cast<tabs::TickCellView*>(view->itemDelegate());
        EXPECT_NE(cell, nullptr);
        return cell;
    }
    void clickBox(const QModelIndex& index) const {
        // A child of a collapsed folder has no rectangle to click, so its parent is opened first,
        // and the row is then scrolled into the viewport.
        if (index.parent().isValid()) tab->detailView->expand(index.parent());
        tab->detailView->scrollTo(index);
        const QRect box = cellOf(tab->detailView)->checkRect(tab->detailView->visualRect(index));
        QTest::mouseClick(tab->detailView->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Takes the category by position, not by name. The rectangle is in viewport coordinates, so
    // the click goes to the viewport as well.
    void clickCategoryBox(int r) const {
        const QRect cell = tab->categoryView->visualRect(tab->categoryDD->index(r, 0));
        QTest::mouseClick(tab->categoryView->viewport(), Qt::LeftButton, {},
                          cellOf(tab->categoryView)->checkRect(cell).center());
    }
    CheckState categoryBox(int r) const {
        return tabs::TickBox::fromQt(tab->categoryDD->index(r, 0).data(Qt::CheckStateRole).toInt());
    }

    // Opens the real pull-down and clicks the item with that title.
    void chooseSort(const QString& title) const {
        bool clicked = false;
        // The menu runs its own event loop inside the click below, so the choice has to be queued
        // beforehand. It fires while that loop runs, when the menu is the active popup. Capturing
        // by reference works because this function is still waiting in the click.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* item : menu->actions())
                if (item->text() == title) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                    clicked = true;
                    return;
                }
            // With no item of that title, the menu is closed so that the click can return and the
            // check below reports the title.
            menu->close();
        });
        QTest::mouseClick(tab->sortByButton, Qt::LeftButton);
        EXPECT_TRUE(clicked) << title.toStdString();
    }
    Names ticked() const {
        Names out;
        for (QAction* item : tab->sortItems())
            if (item->isChecked()) out.push_back(item->text().toStdString());
        return out;
    }

    // Presses "Clean" and answers the confirmation with the button of that text.
    void cleanAnswering(const QString& button) {
        QTimer::singleShot(0, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Confirmation?");
            EXPECT_EQ(box->informativeText(), "Are you sure to delete selected files?");
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
        QTest::mouseClick(tab->CleanButton, Qt::LeftButton);
    }
    // Waits for the registry to drop module 1. It returns at once if no run is registered, so it
    // is meaningful just after a confirmed clean.
    void waitForClean() {
        ASSERT_TRUE(platform::MainQueue::shared().runUntil([] { return !ui::RunRegistry::shared().isRunning(1); }));
    }

    testsupport::TempDir home_;
    std::vector<engine::Module> saved_;
    std::unique_ptr<guitest::MainWindowHarness> harness_;
    std::unique_ptr<QAbstractItemModelTester> detailTester_, categoryTester_;
    // Belongs to the window, not to the fixture, and points nowhere once TearDown has reset the
    // harness.
    DetailViewController* tab = nullptr;
};

// This is also plain byte order, so an ascending name sort of the whole list gives the same
// sequence.
const Names kCatalogueOrder = {"Documents", "Music", "My Doc.txt", "Zeta", "alpha"};

TEST_F(DetailTab, FirstOpenSelectsCategoryZeroAndShowsItInCatalogueOrder) {
    EXPECT_EQ(tab->moduleIndex, 1);
    EXPECT_EQ(tab->categoryRow, 0);
    EXPECT_EQ(tab->categoryView->currentIndex().row(), 0);
    EXPECT_TRUE(tab->categoryView->selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(tab->categoryDD->rowCount(), 2);
    EXPECT_EQ(tab->categoryView->visualRect(tab->categoryDD->index(0, 0)).height(), 69);
    EXPECT_EQ(shown(), kCatalogueOrder);
    // Comparing the vectors compares pointers, so equality means shared nodes and not equal
    // copies. That sharing is what lets a tick in the outline reach the catalogue.
    EXPECT_EQ(tab->detailFiles(), category(0).files);  // the catalogue's own nodes
    EXPECT_EQ(tab->detailView->visualRect(row("Documents")).height(), 46);
    EXPECT_EQ(sorted(shown(row("Documents"))), (Names{"a.txt", "b.txt", "c.txt"}));
    // Styled titles and the pull-down's title item.
    EXPECT_EQ(tab->BackButton->text(), "Back");
    EXPECT_EQ(tab->CleanButton->text(), "Clean");
    EXPECT_EQ(tab->sortByButton->text(), "Sort By");
    EXPECT_EQ(tab->sortByButton->menu()->actions().first()->text(), "Sort By");
    EXPECT_EQ(tab->progressLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->detailView->itemDelegate()->objectName(), "detailCell");
    EXPECT_EQ(tab->categoryView->itemDelegate()->objectName(), "categoryCell");
}

TEST_F(DetailTab, SelectedRowsAreFilledWithTheirTablesThemeColours) {
    // The category list needs no such step, because opening the tab has already selected its row
    // 0.
    tab->detailView->setCurrentIndex(row("Zeta"));
    const std::pair<QAbstractItemView*, QModelIndex> views[] = {
        {tab->categoryView, tab->categoryDD->index(0, 0)},
        {tab->detailView, row("Zeta").siblingAtColumn(tabs::DetailDD::SizeColumn)}};
    const QColor expected[] = {look::UIInfo::nsColor("main_category_select_color"),
                               look::UIInfo::nsColor("main_table_select_color")};
    for (int i = 0; i < 2; ++i) {
        auto [view, index] = views[i];
        ASSERT_TRUE(view->selectionModel()->isSelected(index));
        const QRect cell = view->visualRect(index);
        // The viewport is grabbed and not the whole view, because visualRect gives viewport
        // coordinates.
        const QImage picture = view->viewport()->grab().toImage();
        // A point of the row's background, clear of text and pictures.
        const QPoint spot(cell.left() + 2, cell.top() + 2);
        // The grabbed image is in device pixels. With a pixel ratio of 2, the point (2, 2) of the
        // row is found at (4, 4) in the picture.
        EXPECT_EQ(picture.pixelColor(spot * picture.devicePixelRatio()).rgb(), expected[i].rgb()) << i;
    }
}

TEST_F(DetailTab, ClickingACategoryShowsItsFilesAndNamesThatAreNotUtf8) {
    QTest::mouseClick(tab->categoryView->viewport(), Qt::LeftButton, {},
                      tab->categoryView->visualRect(tab->categoryDD->index(1, 0)).center());
    EXPECT_EQ(tab->categoryRow, 1);
    ASSERT_EQ(tab->detailDD->rowCount(), 3);
    bool sawLatin1 = false;
    for (int r = 0; r < 3; ++r) {
        const QString name = tab->detailDD->index(r, 0).data().toString();
        // The path has to end with the very text of the name, so both columns must decode the odd
        // byte in the same way.
        const QString path = tab->detailDD->index(r, tabs::DetailDD::PathColumn).data().toString();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(path.endsWith(name)) << path.toStdString();
        // One character for the byte that is not UTF-8 gives 3 + 1 + 4 = 8 characters; dropping it
        // or expanding it into an escape would change the length.
        sawLatin1 |= name.startsWith("caf") && name.size() == 8;
    }
    EXPECT_TRUE(sawLatin1);
}

TEST_F(DetailTab, SearchFieldKeepsMatchingTopLevelNodesOnEachKeystroke) {
    // The search ignores case: a small "d" finds both "Documents" and "My Doc.txt", whose D is a
    // capital.
    QTest::keyClicks(tab->searchField, "d");
    EXPECT_EQ(shown(), (Names{"Documents", "My Doc.txt"}));
    QTest::keyClicks(tab->searchField, "oc");
    // Music holds "doc-song.mp3" but its own name does not match: hidden.
    EXPECT_EQ(shown(), (Names{"Documents", "My Doc.txt"}));
    // The children of a folder that matches are not filtered, since none of these three names
    // contains "doc".
    EXPECT_EQ(sorted(shown(row("Documents"))), (Names{"a.txt", "b.txt", "c.txt"}));
    tab->searchField->clear();
    EXPECT_EQ(shown(), kCatalogueOrder);
}

TEST_F(DetailTab, SortMenuSortsWhenTheOtherGroupHasATick) {
    // A direction is ticked from the start but no key, so the rows stay in catalogue order until a
    // key is chosen.
    EXPECT_EQ(ticked(), Names{"Descending"});
    chooseSort("Size");
    EXPECT_EQ(shown(), (Names{"alpha", "Documents", "My Doc.txt", "Music", "Zeta"}));
    EXPECT_EQ(shown(row("Documents")), childrenOf("Documents"));  // children keep their order
    chooseSort("Ascending");
    // The key "Size" is still ticked, so choosing a direction sorts at once: 50, 500, 1000, 3200,
    // 4000. Each group holds one tick, and "Ascending" replaces "Descending" without touching
    // "Size".
    EXPECT_EQ(shown(), (Names{"Zeta", "Music", "My Doc.txt", "Documents", "alpha"}));
    EXPECT_EQ(ticked(), (Names{"Size", "Ascending"}));
    chooseSort("Name");
    EXPECT_EQ(shown(), (Names{"Documents", "Music", "My Doc.txt", "Zeta", "alpha"}));  // bytes: Z before a
    EXPECT_EQ(ticked(), (Names{"Name", "Ascending"}));
    // A search lists catalogue order again; the menu keeps its ticks.
    QTest::keyClicks(tab->searchField, "a");
    EXPECT_EQ(shown(), (Names{"Zeta", "alpha"}));
    EXPECT_EQ(ticked(), (Names{"Name", "Ascending"}));
}

TEST_F(DetailTab, ADirectionWithNoKeyOnlyMovesTheTick) {
    chooseSort("Ascending");
    EXPECT_EQ(ticked(), Names{"Ascending"});
    // Without a key there is nothing to sort by, so the rows must stay as they were.
    EXPECT_EQ(shown(), kCatalogueOrder);
}

TEST_F(DetailTab, TickingAFolderTicksItsChildrenAndMakesTheCategoryMixed) {
    clickBox(row("Documents"));
    FolderInfoPtr documents = catalogueNode(0, "Documents");
    EXPECT_EQ(documents->checked, 1);
    // Both sides are checked: the catalogue's children here and the boxes that the outline shows
    // for them below.
    for (const FolderInfoPtr& child : documents->children) EXPECT_EQ(child->checked, 1);
    for (const QModelIndex& child : {row("a.txt", row("Documents")), row("c.txt", row("Documents"))})
        EXPECT_EQ(boxOf(child), 1);
    // One of the five top-level nodes is ticked, which makes the category mixed, stored as -1.
    EXPECT_EQ(category(0).state, -1);
    EXPECT_EQ(categoryBox(0), -1);
    clickBox(row("Documents"));  // on -> off
    EXPECT_EQ(documents->checked, 0);
    EXPECT_EQ(documents->children[1]->checked, 0);
    EXPECT_EQ(categoryBox(0), 0);
}

TEST_F(DetailTab, ChildTicksMakeTheFolderMixedThenOnAndAMixedBoxTurnsOn) {
    // The index is kept for the whole test. That works because ticking changes data without
    // resetting the model, unlike a search or a reload.
    const QModelIndex music = row("Music");
    clickBox(row("b.mp3", music));
    FolderInfoPtr folder = catalogueNode(0, "Music");
    // One of two children is ticked, so the folder is mixed, and the category above it is mixed in
    // turn.
    EXPECT_EQ(folder->checked, -1);
    EXPECT_EQ(boxOf(music), -1);
    EXPECT_EQ(categoryBox(0), -1);
    clickBox(row("doc-song.mp3", music));  // the last unticked child
    EXPECT_EQ(folder->checked, 1);
    EXPECT_EQ(boxOf(music), 1);

    // Unticking one child of a full folder brings the mixed state back, which sets up the click on
    // a mixed box.
    clickBox(row("b.mp3", music));
    EXPECT_EQ(boxOf(music), -1);
    clickBox(music);  // mixed -> on, never back to mixed or off
    EXPECT_EQ(folder->checked, 1);
    for (const FolderInfoPtr& child : folder->children) EXPECT_EQ(child->checked, 1);
}

TEST_F(DetailTab, SpaceTicksTheCurrentRow) {
    // Key events are handled for the current row, so the view gets the focus and Zeta becomes
    // current before the key is sent.
    tab->detailView->setFocus();
    tab->detailView->setCurrentIndex(row("Zeta"));
    QTest::keyClick(tab->detailView, Qt::Key_Space);
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 1);
    QTest::keyClick(tab->detailView, Qt::Key_Space);
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 0);
}

TEST_F(DetailTab, CategoryBoxTicksEverythingAndSwitchesTheOutline) {
    // A single ticked file makes the category mixed, so the next click tests mixed to on and not
    // off to on.
    clickBox(row("Zeta"));
    EXPECT_EQ(categoryBox(0), -1);
    clickCategoryBox(0);  // mixed -> on
    EXPECT_EQ(category(0).state, 1);
    for (const FolderInfoPtr& file : category(0).files) {
        EXPECT_EQ(file->checked, 1) << file->name;
        for (const FolderInfoPtr& child : file->children) EXPECT_EQ(child->checked, 1) << child->name;
    }
    EXPECT_EQ(categoryBox(0), 1);

    // Category 0 is the one selected here. A click on the other category's box must select that
    // category and load its files as well as tick them.
    clickCategoryBox(1);
    EXPECT_EQ(tab->categoryRow, 1);
    EXPECT_TRUE(tab->categoryView->selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(tab->detailFiles(), category(1).files);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(boxOf(tab->detailDD->index(r, 0)), 1);
    EXPECT_EQ(categoryBox(1), 1);
    clickCategoryBox(1);
    EXPECT_EQ(category(1).state, 0);
    for (const FolderInfoPtr& file : category(1).files) EXPECT_EQ(file->checked, 0);
}

TEST_F(DetailTab, TicksAfterASortOrASearchHitTheNodeOfTheRow) {
    chooseSort("Size");  // alpha first, while the catalogue has Documents first
    // Row 0 is alpha now, while position 0 in the catalogue is Documents. Using the row number as
    // a catalogue position would tick the wrong node, which the check of Documents would show.
    clickBox(tab->detailDD->index(0, 0));
    EXPECT_EQ(catalogueNode(0, "alpha")->checked, 1);
    EXPECT_EQ(catalogueNode(0, "Documents")->checked, 0);
    QTest::keyClicks(tab->searchField, "zet");
    ASSERT_EQ(shown(), Names{"Zeta"});
    clickBox(tab->detailDD->index(0, 0));
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 1);
    EXPECT_EQ(catalogueNode(0, "Documents")->checked, 0);
    // alpha is hidden by the search but keeps its tick, so with Zeta the count is two; a larger
    // count would mean that a click hit some other node too.
    int tickedCount = 0;
    for (const FolderInfoPtr& file : category(0).files) tickedCount += file->checked == 1;
    EXPECT_EQ(tickedCount, 2);
}

TEST_F(DetailTab, CancelDeletesNothing) {
    clickBox(row("My Doc.txt"));
    cleanAnswering("Cancel");
    // If a deletion had been started in spite of the cancel, it would be finished by now, so the
    // check of the file below is not just early.
    platform::GlobalQueue::waitIdle();
    platform::MainQueue::shared().drain();
    EXPECT_TRUE(exists(home_ / "junk/My Doc.txt"));
    EXPECT_FALSE(ui::RunRegistry::shared().isRunning(1));
    EXPECT_EQ(tab->progressLabel->text(), "");
    EXPECT_EQ(shown(), kCatalogueOrder);
}

TEST_F(DetailTab, ConfirmDeletesExactlyTheTickedFilesAndKeepsAPartlyTickedFolder) {
    // The search stays in force through the clean, to show that the reload afterwards applies it
    // again.
    QTest::keyClicks(tab->searchField, "doc");
    clickBox(row("My Doc.txt"));               // 1000 bytes
    clickBox(row("b.txt", row("Documents")));  // 2000 bytes of a folder that stays
    // Taken before the clean; the category must shrink by exactly the 1000 + 2000 bytes deleted.
    const std::int64_t before = category(0).size;
    cleanAnswering("Confirm");
    EXPECT_TRUE(ui::RunRegistry::shared().isRunning(1));
    EXPECT_FALSE(tab->CleanButton->isEnabled());  // while it runs
    clickBox(row("Documents"));                    // no tick changes under a running clean
    // Documents is mixed because of b.txt alone. Had the click worked, the folder would have
    // turned to 1 and its other files would have been ticked under the running clean.
    EXPECT_EQ(catalogueNode(0, "Documents")->checked, -1);
    waitForClean();

    EXPECT_FALSE(exists(home_ / "junk/My Doc.txt"));
    EXPECT_FALSE(exists(home_ / "junk/Documents/b.txt"));
    for (const char* kept : {"junk/Documents/a.txt", "junk/Documents/c.txt", "junk/Music/b.mp3",
                             "junk/Music/doc-song.mp3", "junk/Zeta", "junk/alpha", "other/x1"})
        EXPECT_TRUE(exists(home_ / kept)) << kept;
    EXPECT_EQ(tab->progressLabel->text(),
              QString::fromStdString(platform::ByteCountFormatter::format(3000)) + " Free Up");
    // The literal text is checked beside the formatted one, so a change in the formatter itself is
    // noticed: 3000 bytes read as 3 KB in decimal units.
    EXPECT_EQ(tab->progressLabel->text(), "3 KB Free Up");
    // The outline, reloaded, with the search still applied.
    EXPECT_EQ(tab->detailDD->keywords(), "doc");
    // My Doc.txt is deleted and Documents stays, since just one of its three files was ticked.
    EXPECT_EQ(shown(), Names{"Documents"});
    EXPECT_EQ(sorted(shown(row("Documents"))), (Names{"a.txt", "c.txt"}));
    EXPECT_EQ(tab->categoryDD->categories()[0].size, before - 3000);
    EXPECT_TRUE(tab->CleanButton->isEnabled());
}

TEST_F(DetailTab, ControlsAreDisabledWhileARunOfTheModuleGoes) {
    // No real work is started; the registry entry alone has to disable the controls.
    ui::RunRegistry::shared().begin(1);  // a clean or scan of this module
    EXPECT_FALSE(tab->CleanButton->isEnabled());
    clickBox(row("Zeta"));
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 0);
    // The row must lose its checkable flag too, so that callers other than the mouse see a box
    // that cannot be changed.
    EXPECT_FALSE(tab->detailDD->index(0, 0).flags() & Qt::ItemIsUserCheckable);
    clickCategoryBox(0);
    EXPECT_EQ(category(0).state, 0);
    ui::RunRegistry::shared().begin(2);  // another module's run changes nothing here
    ui::RunRegistry::shared().end(2);
    // The end of module 2 must not switch the controls back on while module 1 is still running.
    EXPECT_FALSE(tab->CleanButton->isEnabled());
    ui::RunRegistry::shared().end(1);
    EXPECT_TRUE(tab->CleanButton->isEnabled());
    clickBox(row("Zeta"));
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 1);
}

TEST_F(DetailTab, ARescanOfTheModuleReloadsTheLoadedTab) {
    // Holding the pointer keeps the old node alive after the rescan has replaced it, so its tick
    // can still be read at the end.
    const FolderInfoPtr oldZeta = catalogueNode(0, "Zeta");
    ASSERT_EQ(tab->detailDD->nodeAt(row("Zeta")), oldZeta.get());
    // The fixture changes on disk, and a scan from the dashboard finds the new state.
    std::remove((home_ / "junk/My Doc.txt").c_str());
    scan();
    EXPECT_EQ(tab->detailFiles(), category(0).files);  // reloaded when the run ended
    EXPECT_EQ(shown(), (Names{"Documents", "Music", "Zeta", "alpha"}));
    clickBox(row("Zeta"));
    // The tick must land on the new node while the old one stays at 0. A tick on the old node
    // would not be seen by the clean, which works on what the catalogue holds.
    EXPECT_EQ(catalogueNode(0, "Zeta")->checked, 1);
    EXPECT_EQ(oldZeta->checked, 0);
    cleanAnswering("Confirm");
    waitForClean();
    EXPECT_FALSE(exists(home_ / "junk/Zeta"));
    EXPECT_TRUE(exists(home_ / "junk/alpha"));
    EXPECT_TRUE(exists(home_ / "junk/Documents/a.txt"));
}

TEST_F(DetailTab, TheEndOfARunAndTheOverviewsReloadGiveOneReload) {
    std::remove((home_ / "junk/Zeta").c_str());
    bool done = false;
    ui::RunRegistry::shared().begin(1);
    // The completion does the two things in a row: it ends the run, to which the tab reacts, and
    // then asks the tab for a reload directly.
    ModuleInfo::scan(1, {}, {}, [&] {
        ui::RunRegistry::shared().end(1);
        tab->reloadData();  // the overview reloads its twin when its scan is done
        done = true;
    });
    ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return done; }));
    // Attached after both requests, so it counts just the resets that were still waiting in the
    // event loop. None may come, and the rows below show that the reload itself has been done.
    QSignalSpy resets(tab->detailDD, &QAbstractItemModel::modelReset);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(shown(), (Names{"Documents", "Music", "My Doc.txt", "alpha"}));
}

TEST_F(DetailTab, AStaleRowNeverTicksAnotherNode) {
    // Checks the files and one level of children, which is as deep as the fixture's tree goes.
    auto nothingTicked = [&](const std::vector<FolderInfoPtr>& files) {
        for (const FolderInfoPtr& file : files) {
            EXPECT_EQ(file->checked, 0) << file->name;
            for (const FolderInfoPtr& child : file->children) EXPECT_EQ(child->checked, 0) << child->name;
        }
    };
    // Scans that the tab never hears of: its rows still show the old nodes.
    std::remove((home_ / "junk/Documents/a.txt").c_str());
    testsupport::removeTree(home_ / "junk/Music");
    scan(false);
    // A copy of the shared pointers, so the old nodes outlive the tab's reload and can be checked
    // for stray ticks.
    std::vector<FolderInfoPtr> old = tab->detailFiles();
    // Without this the test would prove nothing: the tab must still hold nodes that the catalogue
    // has already replaced.
    ASSERT_NE(old, category(0).files);
    // A child whose position under its folder now holds c.txt, under a folder node that was replaced.
    clickBox(row("b.txt", row("Documents")));
    nothingTicked(category(0).files);
    nothingTicked(old);
    // The tab reloaded instead of ticking: now it shows what the catalogue holds.
    EXPECT_EQ(tab->detailFiles(), category(0).files);
    EXPECT_EQ(shown(), (Names{"Documents", "My Doc.txt", "Zeta", "alpha"}));

    std::remove((home_ / "junk/Zeta").c_str());
    // Four rows are still shown, at positions 0 to 3, while the catalogue now has three nodes, at
    // 0 to 2. The click on alpha must not reach past the end.
    scan(false);
    old = tab->detailFiles();
    clickBox(row("alpha"));  // its position 3 no longer exists
    nothingTicked(category(0).files);
    nothingTicked(old);
    EXPECT_EQ(shown(), (Names{"Documents", "My Doc.txt", "alpha"}));
    scan(false);  // nothing changed on disk, but every node is new
    old = tab->detailFiles();
    // Name, path and position all still agree here, so the difference can be told just by
    // comparing the nodes themselves.
    clickBox(row("My Doc.txt"));  // position 1 holds another node for the same file
    nothingTicked(category(0).files);
    nothingTicked(old);

    // The category list's records go stale the same way.
    std::remove((home_ / "other/x1").c_str());
    scan(false);
    clickCategoryBox(1);
    EXPECT_EQ(category(1).state, 0);
    nothingTicked(category(1).files);
    // With nothing ticked, a confirmed clean must delete nothing. This catches a stray tick by its
    // effect, even if the checks above missed it.
    cleanAnswering("Confirm");
    waitForClean();
    for (const char* kept : {"junk/Documents/b.txt", "junk/My Doc.txt", "junk/alpha", "other/x2"})
        EXPECT_TRUE(exists(home_ / kept)) << kept;
}

// What a screen reader reads of a cell: (checkable, checked, mixed).
std::tuple<bool, bool, bool> tickRead(QAccessibleInterface* cell) {
    // A missing cell reads as three times false, so the comparison fails with a message instead of
    // the test crashing on a null pointer.
    if (!cell) return {false, false, false};
    const QAccessible::State state = cell->state();
    return {bool(state.checkable), bool(state.checked), bool(state.checkStateMixed)};
}

using Reads = std::map<std::string, std::tuple<bool, bool, bool>>;

// The outline's rows as shown, by name, each read with its own box.
Reads readRows(QAccessibleInterface* outline) {
    Reads read;
    for (int r = 0; r < outline->tableInterface()->rowCount(); ++r) {
        QAccessibleInterface* cell = outline->tableInterface()->cellAt(r, tabs::DetailDD::NameColumn);
        if (!cell) {
            ADD_FAILURE() << "no cell in row " << r;
            continue;
        }
        read[cell->text(QAccessible::Name).toStdString()] = tickRead(cell);
        EXPECT_EQ(cell->parent(), outline);
    }
    return read;
}

TEST_F(DetailTab, AMixedBoxReadsMixedToAScreenReader) {
    // With Documents open, Music is shown in row 4, after the folder and its three files, though
    // it is row 1 in the model. Reading a box by the number of the row on screen would give the
    // wrong node.
    tab->detailView->expand(row("Documents"));  // rows below it are shown further down
    clickBox(row("b.mp3", row("Music")));
    ASSERT_EQ(boxOf(row("Music")), -1);
    ASSERT_EQ(categoryBox(0), -1);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tab->categoryView);
    ASSERT_TRUE(list && list->tableInterface());
    // Mixed means checkable and mixed but not checked; the untouched category below it is
    // checkable with neither of the other two set.
    EXPECT_EQ(tickRead(list->tableInterface()->cellAt(0, 0)), std::make_tuple(true, false, true));
    EXPECT_EQ(tickRead(list->tableInterface()->cellAt(1, 0)), std::make_tuple(true, false, false));
    // The same cell reached as a child and not through the table must give the same answer.
    EXPECT_EQ(tickRead(list->child(0)), std::make_tuple(true, false, true));

    QAccessibleInterface* outline = QAccessible::queryAccessibleInterface(tab->detailView);
    ASSERT_TRUE(outline && outline->tableInterface());
    // Ten rows: five at the top, three under Documents and two under Music, which clickBox opened
    // in order to reach b.mp3.
    const Reads expected = {
        {"Documents", {true, false, false}}, {"a.txt", {true, false, false}},  {"b.txt", {true, false, false}},
        {"c.txt", {true, false, false}},     {"Music", {true, false, true}},   {"b.mp3", {true, true, false}},
        {"doc-song.mp3", {true, false, false}}, {"My Doc.txt", {true, false, false}}, {"Zeta", {true, false, false}},
        {"alpha", {true, false, false}}};
    EXPECT_EQ(readRows(outline), expected);

    clickBox(row("Music"));  // mixed -> on
    EXPECT_EQ(readRows(outline)["Music"], std::make_tuple(true, true, false));
    // Only the tick column has a box.
    EXPECT_FALSE(std::get<0>(tickRead(outline->tableInterface()->cellAt(0, tabs::DetailDD::SizeColumn))));

    // Another category's rows replace these; each is read from what it now shows.
    clickCategoryBox(1);
    ASSERT_EQ(tab->categoryRow, 1);
    QCoreApplication::processEvents();  // the outline lays out its new rows
    ASSERT_EQ(outline->tableInterface()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        QAccessibleInterface* cell = outline->tableInterface()->cellAt(r, tabs::DetailDD::NameColumn);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), tab->detailDD->index(r, 0).data().toString());
        EXPECT_EQ(tickRead(cell), std::make_tuple(true, true, false));
    }
    EXPECT_EQ(tickRead(list->tableInterface()->cellAt(1, 0)), std::make_tuple(true, true, false));
}

TEST_F(DetailTab, ACategorySelectedThroughTheAccessibilityInterfaceShowsItsFiles) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(tab->categoryView);
    ASSERT_TRUE(list && list->tableInterface());
    // Selecting a row this way sends no mouse event, so the tab has to follow the selection itself
    // to load the category's files.
    ASSERT_TRUE(list->tableInterface()->selectRow(1));
    EXPECT_EQ(tab->categoryRow, 1);
    EXPECT_EQ(tab->detailFiles(), category(1).files);
    EXPECT_EQ(tab->detailDD->rowCount(), 3);
    // The current row must move along with the selection, because the arrow keys start from it.
    EXPECT_EQ(tab->categoryView->currentIndex().row(), 1);

    // The cell's own selection action, back to the first.
    QAccessibleInterface* first = list->tableInterface()->cellAt(0, 0);
    ASSERT_TRUE(first && first->actionInterface());
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(tab->categoryRow, 0);
    EXPECT_EQ(shown(), kCatalogueOrder);

    // The arrow keys go on from the row picked.
    tab->categoryView->setFocus();
    // From row 0 one step down leads to row 1. Had the current row stayed at 1 after the action
    // above, the key would have had no next row among the two.
    QTest::keyClick(tab->categoryView, Qt::Key_Down);
    EXPECT_EQ(tab->categoryRow, 1);
    EXPECT_EQ(tab->detailFiles(), category(1).files);
}

TEST_F(DetailTab, TheSortMenuAndItsItemsAreInTheAccessibilityTree) {
    // Down from the window, as a screen reader walks it.
    std::function<QAccessibleInterface*(QAccessibleInterface*, QAccessible::Role, const QString&, int)> find =
        [&](QAccessibleInterface* node, QAccessible::Role role, const QString& name, int depth) -> QAccessibleInterface* {
        if (!node || depth > 40) return nullptr;
        if (node->role() == role && node->text(QAccessible::Name) == name) return node;
        // A list's or an outline's cells hold no menu.
        if (node->tableInterface()) return nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* found = find(node->child(i), role, name, depth + 1)) return found;
        return nullptr;
    };
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(harness_->window());
    QAccessibleInterface* button = find(window, QAccessible::ButtonMenu, "Sort By", 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->object(), tab->sortByButton);
    EXPECT_TRUE(button->state().hasPopup);
    // The search starts from the window again and not from the button, to show that a walk down
    // the tree reaches the menu while it is closed.
    QAccessibleInterface* menu = find(window, QAccessible::PopupMenu, "Sort By", 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object(), tab->sortByButton->menu());
    ASSERT_EQ(button->childCount(), 1);
    // The link must hold in both directions: the button gives the menu as child 0, and it finds
    // the menu at index 0.
    EXPECT_EQ(button->child(0), menu);
    EXPECT_EQ(button->indexOfChild(menu), 0);

    Names items;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        ASSERT_NE(item, nullptr);
        if (item->role() == QAccessible::Separator) continue;
        items.push_back(item->text(QAccessible::Name).toStdString());
        // Ties the checked state to the name: "Descending" must be checked and each other item
        // must not be.
        EXPECT_EQ(bool(item->state().checked), item->text(QAccessible::Name) == "Descending");
    }
    EXPECT_EQ(items, (Names{"Sort By", "Name", "Size", "Date", "Ascending", "Descending"}));

    // Its press opens the real menu; a choice there sorts.
    ASSERT_TRUE(button->actionInterface());
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    bool opened = false;
    // Queues itself again until a popup is there, since the menu opens at some later turn of the
    // event loop. It notes whether the popup is the sort menu before closing it, which ends the
    // menu's own loop.
    std::function<void()> closeWhenOpen = [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return QTimer::singleShot(0, closeWhenOpen);
        opened = popup == tab->sortByButton->menu();
        popup->close();
    };
    QTimer::singleShot(0, closeWhenOpen);
    button->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // the caller is answered before the menu runs
    // Turns the event loop until the menu has been seen. The limit of 1000 turns makes a menu that
    // does not open a failed check instead of an endless wait.
    for (int turn = 0; turn < 1000 && !opened; ++turn) QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
}

TEST_F(DetailTab, BackSlidesToTheOverview) {
    QTest::mouseClick(tab->BackButton, Qt::LeftButton);
    // Index 1 is the overview that belongs to this tab at index 2. The shown controller is
    // compared as well, so the number and the visible page have to agree.
    EXPECT_EQ(ui::TabViewSwitchController::tabIndex, 1);
    EXPECT_EQ(harness_->tabs()->currentViewController(), harness_->tabChildren().at(1));
}

}  // namespace
