/*
 * Shows one module's categories beside the files of the chosen category, and lets the user tick,
 * search, sort and clean them. Selecting a category sets categoryRow and refills the outline from
 * the catalogue. A tick is first checked against the current catalogue, then written through the
 * engine, and only then repainted. Cleaning registers a run, which disables the ticks and the
 * Clean button until it ends, and the lists are reloaded afterwards. The flags selectingByCode_
 * and reloadingAfterClean_ keep the controller from reacting to its own changes.
 */
#include "tabs/DetailViewController.h"

#include "ui/RunRegistry.h"
#include "engine/ModuleInfo.h"
#include "look/UIInfo.h"
#include "look/UIUtil.h"
#include "platform/Console.h"
#include "tabs/CategoryCellView.h"
#include "tabs/CategoryDD.h"
#include "tabs/DetailCellView.h"
#include "tabs/DetailDD.h"
#include "ui_DetailViewController.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace tabs {

namespace {

// Menu tags: 0 is the title, 1 to 3 are the sort keys, 5 and 6 the directions. sortFunction tells
// the groups apart by testing for a tag above 4, so a new key must stay at 4 or below.
const int kTitleTag = 0;
const int kFirstDirectionTag = 5;

int tagOf(const QAction* item) { return item->data().toInt(); }

// Looks the category up afresh on each call and gives nullptr for an index outside the catalogue.
// The pointer leads into the catalogue's own vector, so use it at once and do not keep it across a
// scan or clean.
const engine::Category* categoryAt(int moduleIndex, int categoryIndex) {
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    if (moduleIndex < 0 || moduleIndex >= static_cast<int>(modules.size())) return nullptr;
    const auto& categories = modules[static_cast<std::size_t>(moduleIndex)].categories;
    if (categoryIndex < 0 || categoryIndex >= static_cast<int>(categories.size())) return nullptr;
    return &categories[static_cast<std::size_t>(categoryIndex)];
}

// A list of nodes: a category's files or a node's children.
template <typename List>
const engine::FolderInfoPtr* nodeAt(const List& list, std::int64_t findex) {
    // The index is compared as a signed 64-bit value before the cast; a negative one cast first
    // would turn into a huge position.
    if (findex < 0 || findex >= static_cast<std::int64_t>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(findex)];
}

// detailFiles returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<engine::FolderInfoPtr>& noFiles() {
    static const std::vector<engine::FolderInfoPtr> none;
    return none;
}

}  // namespace

DetailViewController::DetailViewController(QObject* parent) : ui::TabViewSwitchController(parent) {}

DetailViewController::~DetailViewController() { delete ui; }

QWidget* DetailViewController::loadView() {
    auto* view = new QWidget;
    ui = new Ui::DetailViewController;
    ui->setupUi(view);
    return view;
}

const std::vector<engine::FolderInfoPtr>& DetailViewController::detailFiles() const {
    return detailDD ? detailDD->files() : noFiles();
}

void DetailViewController::viewDidLoad() {
    ui::TabViewSwitchController::viewDidLoad();
    // Copies of the form's pointers. They are null until the view loads, and the null tests in the
    // methods below rely on that.
    sortByButton = ui->sortByButton;
    detailView = ui->detailView;
    categoryView = ui->categoryView;
    BackButton = ui->BackButton;
    CleanButton = ui->CleanButton;
    progressLabel = ui->progressLabel;
    searchField = ui->searchField;

    // The delegates come before the palettes, because highlightWith takes its colours from them.
    categoryCell_ = new CategoryCellView(categoryView);
    categoryView->setItemDelegate(categoryCell_);
    categoryView->setUniformItemSizes(true);
    categoryView->setSelectionMode(QAbstractItemView::SingleSelection);
    categoryView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    detailCell_ = new DetailCellView(detailView);
    detailView->setItemDelegate(detailCell_);
    detailView->setUniformRowHeights(true);
    detailView->setSelectionMode(QAbstractItemView::SingleSelection);
    detailView->setSelectionBehavior(QAbstractItemView::SelectRows);
    detailView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    detailView->setAllColumnsShowFocus(true);
    detailView->setSortingEnabled(false);
    // The branch area of a selected row takes the table's selection colour too.
    auto highlightWith = [](QAbstractItemView* view, const QColor& color) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Highlight, color);
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        view->setPalette(palette);
    };
    highlightWith(detailView, detailCell_->tableSelectColor());
    highlightWith(categoryView, categoryCell_->tableSelectColor());

    buildSortMenu();
    connect(searchField, &QLineEdit::textChanged, this, [this] { searchFiles(searchField); });
    connect(BackButton, &QPushButton::clicked, this, &DetailViewController::backToView);
    connect(CleanButton, &QPushButton::clicked, this, &DetailViewController::clean);
    connect(&ui::RunRegistry::shared(), &ui::RunRegistry::runningChanged, this,
            &DetailViewController::runningChanged);

    // Creates both models on this first call. setControlsEnabled at the end has to come later, or
    // it would find no model whose ticks it could switch off during a run.
    reloadData();

    look::UIUtil::setBtnAttribute(BackButton, QStringLiteral("Back"), look::UIInfo::nsMyUI("back_button_font"));
    const look::MyUI sortLook = look::UIInfo::nsMyUI("sortby_button_font");
    // The first action of the menu is its disabled title entry, made in buildSortMenu.
    look::UIUtil::setMenuAttribute(sortByButton->menu()->actions().value(0), QStringLiteral("Sort By"), sortLook);
    look::UIUtil::setMenuAttribute(sortByButton, QStringLiteral("Sort By"), sortLook);
    look::UIUtil::setBtnAttribute(CleanButton, QStringLiteral("Clean"), look::UIInfo::nsMyUI("clean_button_font"));
    setControlsEnabled(!ui::RunRegistry::shared().isRunning(moduleIndex));
}

// Builds the menu once. Key and direction items are checkable but form no action group;
// sortFunction keeps one tick per group itself.
void DetailViewController::buildSortMenu() {
    auto* menu = new QMenu(sortByButton);
    menu->setObjectName(QStringLiteral("sortMenu"));
    // What a screen reader calls the menu (Qt reads no title of a pop-up for it).
    menu->setTitle(QStringLiteral("Sort By"));
    menu->setAccessibleName(menu->title());
    auto add = [&](const QString& title, int tag, bool ticked) {
        QAction* item = menu->addAction(title);
        item->setData(tag);
        item->setCheckable(tag != kTitleTag);
        item->setChecked(ticked);
        return item;
    };
    add(QStringLiteral("Sort By"), kTitleTag, false)->setEnabled(false);
    add(QStringLiteral("Name"), 1, false);
    add(QStringLiteral("Size"), 2, false);
    add(QStringLiteral("Date"), 3, false);
    menu->addSeparator();
    // Descending starts ticked, so the first key chosen sorts at once, largest first.
    add(QStringLiteral("Ascending"), kFirstDirectionTag, false);
    add(QStringLiteral("Descending"), kFirstDirectionTag + 1, true);
    sortByButton->setMenu(menu);
    sortByButton->setPopupMode(QToolButton::InstantPopup);
    connect(menu, &QMenu::triggered, this, &DetailViewController::sortFunction);
}

// The menu's actions without the separator, which carries no tag and would read as 0, the title's
// tag.
QList<QAction*> DetailViewController::sortItems() const {
    QList<QAction*> items;
    if (!sortByButton || !sortByButton->menu()) return items;
    for (QAction* item : sortByButton->menu()->actions())
        if (!item->isSeparator()) items.push_back(item);
    return items;
}

void DetailViewController::reloadData() {
    // Lets the delayed reload in runningChanged see whether another one came first.
    ++reloads_;
    reloadCategory();
    onSelectCategoryRow(categoryRow);
}

// Selects a row without setting off followCategorySelection, which would refill the outline. The
// selection signal arrives during the call, so the flag only needs to be up around it. A row the
// model does not have, such as row 0 of an empty list, clears the selection.
void DetailViewController::selectCategoryByCode(int row) {
    selectingByCode_ = true;
    const QModelIndex index = categoryDD->index(row, 0);
    if (index.isValid())
        categoryView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        categoryView->selectionModel()->clearSelection();
    selectingByCode_ = false;
}

void DetailViewController::followCategorySelection() {
    // Only a pick by the user reaches the callback, not the tab's own selection.
    if (selectingByCode_ || !categoryDD) return;
    const QModelIndexList rows = categoryView->selectionModel()->selectedRows();
    // An emptied selection is ignored, so the outline keeps the files of the last category.
    if (rows.size() != 1) return;
    const QModelIndex picked = rows.first();
    if (categoryView->currentIndex() != picked) {
        // The keys go on from the row the user picked.
        selectingByCode_ = true;
        // NoUpdate moves the current row and leaves the selection as it is.
        categoryView->selectionModel()->setCurrentIndex(picked, QItemSelectionModel::NoUpdate);
        selectingByCode_ = false;
    }
    // Goes through the model's callback and ends in onSelectCategoryRow.
    categoryDD->shouldSelectRow(picked.row());
}

// Makes the model on the first call and only refreshes it later. The signal is connected after
// setModel because setModel gives the view a new selection model.
void DetailViewController::reloadCategory() {
    if (!categoryView) return;
    if (!categoryDD) {
        categoryDD = new CategoryDD(
            moduleIndex, [this](int row) { onSelectCategoryRow(row); }, this);
        categoryDD->setOnCheck([this](int row, engine::CheckState state) { checkCategoryRow(row, state); });
        categoryView->setModel(categoryDD);
        // The outline follows the selection, however it changed: a click, the arrow keys, or a
        // screen reader's selection, which moves no current row.
        connect(categoryView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DetailViewController::followCategorySelection);
    }
    // A model reset drops the view's selection; the flag keeps that from being taken for a pick by
    // the user.
    selectingByCode_ = true;
    categoryDD->reloadData(moduleIndex);
    selectingByCode_ = false;
    // A catalogue that lost categories since (or never had any) leaves nothing to select.
    if (categoryRow >= categoryDD->rowCount()) categoryRow = 0;
    selectCategoryByCode(categoryRow);
}

void DetailViewController::onSelectCategoryRow(int row) {
    categoryRow = row;
    reloadDetail();
}

// Refills the outline from the catalogue itself, not from the category list's copies. A missing
// category gives an empty outline.
void DetailViewController::reloadDetail() {
    if (!detailView) return;
    const engine::Category* category = categoryAt(moduleIndex, categoryRow);
    // Copies the list of pointers, not the nodes, so the outline and the engine work on the same
    // nodes.
    std::vector<engine::FolderInfoPtr> files = category ? category->files : std::vector<engine::FolderInfoPtr>{};
    if (!detailDD) {
        detailDD = new DetailDD(files, this);
        detailDD->setOnCheck(
            [this](const QModelIndex& index, engine::CheckState state) { checkTableRow(index, state); });
        detailView->setModel(detailDD);
        QHeaderView* header = detailView->header();
        // Sorting is offered through the menu alone, so header clicks are off.
        header->setSectionsClickable(false);
        header->setStretchLastSection(true);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->resizeSection(DetailDD::NameColumn, 250);
        header->resizeSection(DetailDD::SizeColumn, 80);
        header->resizeSection(DetailDD::DateColumn, 125);
    }
    // Also runs right after the model was made, which is why the constructor was given a copy of
    // the list and the move waits until here.
    detailDD->reloadData(std::move(files));
    detailView->viewport()->update();
}

// Only the tab's own search field changes the filter; any other sender just causes a repaint.
void DetailViewController::searchFiles(QObject* sender) {
    if (sender && sender == searchField && detailDD) detailDD->searchFiles(searchField->text());
    if (detailView) detailView->viewport()->update();
}

void DetailViewController::backToView() { switchToTwinTab(); }

// Tells whether the list's copy of a category still holds the same nodes in the same order as the
// catalogue. The nodes are compared by pointer, so a rescan that made new nodes for the same files
// counts as a change. categoryAt has already turned away negative rows, so only the upper bound is
// tested here.
bool DetailViewController::categoryIsCurrent(int row) const {
    const engine::Category* category = categoryAt(moduleIndex, row);
    if (!category || !categoryDD || row >= static_cast<int>(categoryDD->categories().size())) return false;
    return categoryDD->categories()[static_cast<std::size_t>(row)].files == category->files;
}

// Tells whether a node still sits at its findex in the catalogue, below the given parent or at the
// top level when parent is null. The engine is addressed by findex, not by visible row, which
// search and sort shift. If a node with findex 4 is shown but slot 4 now holds another node, the
// answer is false, and a tick would have landed on the wrong file.
bool DetailViewController::rowIsCurrent(const engine::FolderInfoPtr& node, const engine::FolderInfoPtr& parent) const {
    const engine::Category* category = categoryAt(moduleIndex, categoryRow);
    if (!category || !node) return false;
    if (!parent) {
        const engine::FolderInfoPtr* there = nodeAt(category->files, node->findex);
        return there && *there == node;
    }
    const engine::FolderInfoPtr* parentThere = nodeAt(category->files, parent->findex);
    if (!parentThere || *parentThere != parent) return false;
    const engine::FolderInfoPtr* there = nodeAt(parent->children, node->findex);
    return there && *there == node;
}

// Ticks a whole category, which the two -1 arguments stand for. The row is checked first because
// the engine takes only positions, and an old row number could mean a different category now.
void DetailViewController::checkCategoryRow(int row, engine::CheckState state) {
    if (!categoryDD || ui::RunRegistry::shared().isRunning(moduleIndex)) return;
    if (!categoryIsCurrent(row)) {
        platform::Console::line("The category list was out of date; reloaded it and left the tick undone");
        reloadData();
        return;
    }
    engine::ModuleInfo::updateState(state == -1 ? 1 : state, moduleIndex, row, -1, -1);
    // Selecting by code does not refill the outline, so onSelectCategoryRow is called at the end
    // to do it.
    selectCategoryByCode(row);
    // The painted box reads the list's copy of the record, so the copy is read again.
    categoryDD->reloadStates();
    categoryDD->reloadRow(row);
    onSelectCategoryRow(row);
}

// Ticks a file or one of its children. The order matters: check that the row is current, let the
// engine write the state, then repaint from the shared nodes.
void DetailViewController::checkTableRow(const QModelIndex& index, engine::CheckState state) {
    if (!detailDD || !categoryDD || ui::RunRegistry::shared().isRunning(moduleIndex)) return;
    if (state == -1) state = 1;
    // Shared pointers, so both nodes stay alive even if the catalogue lets go of them.
    const engine::FolderInfoPtr node = detailDD->sharedNodeAt(index);
    const QModelIndex parentIndex = index.parent();
    const engine::FolderInfoPtr parent = parentIndex.isValid() ? detailDD->sharedNodeAt(parentIndex) : nullptr;
    if (!node || (parentIndex.isValid() && !parent) || !rowIsCurrent(node, parent)) {
        platform::Console::line("The file list was out of date; reloaded it and left the tick undone");
        reloadData();
        return;
    }
    if (!parent) {
        // The click may come from another column, while children hang below column 0, hence the
        // sibling. A node with children is passed with -1 as its last index, one without with no
        // index at all.
        if (detailDD->rowCount(index.siblingAtColumn(0)) > 0) {
            engine::ModuleInfo::updateState(state, moduleIndex, categoryRow, node->findex, -1);
            detailDD->reloadItem(index, true);
        } else {
            engine::ModuleInfo::updateState(state, moduleIndex, categoryRow, node->findex, std::nullopt);
            detailDD->reloadItem(index, false);
        }
    } else {
        engine::ModuleInfo::updateState(state, moduleIndex, categoryRow, parent->findex, node->findex);
        // The parent row is repainted as well, as its box may depend on its children.
        detailDD->reloadItem(parentIndex, false);
        detailDD->reloadItem(index, false);
    }
    // The category list paints from copies, so they are refreshed before its row is repainted.
    categoryDD->reloadStates();
    categoryDD->reloadRow(categoryRow);
}

// Sorts by pairing the choice with the ticked item of the other group, then moves the tick within
// its own group. Choosing Size while Descending is ticked calls sortDetailData("descending",
// "size"); choosing Ascending after that calls it with "ascending" and "size". A direction chosen
// while no key is ticked only moves the tick.
void DetailViewController::sortFunction(QAction* chosen) {
    if (!chosen || !sortByButton || !sortByButton->menu() || !sortByButton->menu()->actions().contains(chosen)) return;
    const QList<QAction*> items = sortItems();
    const bool isDirection = tagOf(chosen) > 4;
    for (QAction* item : items) {
        if (item == chosen || (tagOf(item) > 4) != isDirection) {
            // The other group: a ticked item there sorts together with the choice.
            if (item != chosen && item->isChecked() && detailDD) {
                // The lower-cased menu text is the very key sortDetailData compares with, so
                // renaming or translating an item would stop it from sorting.
                const QString other = item->text().toLower();
                const QString mine = chosen->text().toLower();
                if (isDirection)
                    detailDD->sortDetailData(mine, other);
                else
                    detailDD->sortDetailData(other, mine);
            }
            continue;
        }
        item->setChecked(false);
    }
    // Qt toggles a checkable action before it reports the click, so choosing the ticked item again
    // would leave it unticked without this.
    chosen->setChecked(true);
    if (detailView) detailView->viewport()->update();
}

void DetailViewController::clean() {
    if (ui::RunRegistry::shared().isRunning(moduleIndex)) return;
    if (!look::UIUtil::dialogOKCancel(QStringLiteral("Confirmation?"),
                                      QStringLiteral("Are you sure to delete selected files?"),
                                      isViewLoaded() ? view() : nullptr))
        return;
    cleanSize_ = 0;
    // One theme read per clean, not one per freed item.
    cleanLook_ = look::UIInfo::nsMyUI("cleanning_progress_font");
    // Copied, because the completion callback needs the number even when the controller is gone.
    const int module = moduleIndex;
    ui::RunRegistry::shared().begin(module);
    // The engine may report after the tab was destroyed; the guarded pointer is null by then and
    // the report is dropped.
    QPointer<DetailViewController> self(this);
    engine::ModuleInfo::cleanModule(
        module,
        [self](const std::string& path, std::int64_t size) {
            if (self) self->cleanProgress(path, size);
        },
        [self](float fraction) {
            if (self) self->cleanPercent(fraction);
        },
        [self, module] {
            // One of the two branches has to end the run, or the module would stay marked as
            // running and could be neither scanned nor cleaned again from the tabs.
            if (self)
                self->doneClean();
            else
                ui::RunRegistry::shared().end(module);
        });
}

void DetailViewController::cleanProgress(const std::string&, std::int64_t size) {
    cleanSize_ += size;
    updateProgressLabel();
}

void DetailViewController::cleanPercent(float) {}

// Reloads the lists while the run is still registered, then ends it. The flag stays up across end,
// so runningChanged enables the controls but does not schedule a second reload.
void DetailViewController::doneClean() {
    updateProgressLabel();
    reloadingAfterClean_ = true;
    reloadData();
    ui::RunRegistry::shared().end(moduleIndex);
    reloadingAfterClean_ = false;
}

// Shows the bytes freed so far. clean sets the total back to 0, so the label counts one clean and
// not the whole session.
void DetailViewController::updateProgressLabel() {
    if (!progressLabel) return;
    look::UIUtil::setTextAttribute(progressLabel, DetailDD::sizeText(cleanSize_) + QStringLiteral(" Free Up"),
                                   cleanLook_);
}

// Follows runs of this module from whichever tab started them; those of other modules are ignored.
void DetailViewController::runningChanged(int module, bool running) {
    if (module != moduleIndex || !isViewLoaded()) return;
    setControlsEnabled(!running);
    if (running || reloadingAfterClean_) return;
    // Whatever ran changed the catalogue under the lists: show what it left. Once the run's
    // own completion is through, so the overview's reload of its twin makes this one moot.
    const std::uint64_t seen = reloads_;
    // Runs on the next turn of the event loop, and not at all if the controller is destroyed
    // before that. With reloads_ at 7 when the run ends, a reload in between makes it 8 and this
    // one is skipped.
    QTimer::singleShot(0, this, [this, seen] {
        if (reloads_ == seen) reloadData();
    });
}

// Blocks only what would change the catalogue. Browsing, searching and sorting still work during a
// run.
void DetailViewController::setControlsEnabled(bool enabled) {
    if (CleanButton) CleanButton->setEnabled(enabled);
    if (categoryDD) categoryDD->setTicksEnabled(enabled);
    if (detailDD) detailDD->setTicksEnabled(enabled);
}

}  // namespace tabs
