#pragma once

#include "ui/TabViewSwitchController.h"
#include "engine/CheckState.h"
#include "engine/FolderInfo.h"
#include "look/MyUI.h"

#include <QModelIndex>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QTreeView;

namespace Ui {
class DetailViewController;
}

namespace tabs {

class CategoryDD;
class CategoryCellView;
class DetailCellView;
class DetailDD;

// A cleaning module's findings: the category list, the selected category's file outline
// with search and sort, the ticks, and the clean of everything ticked in the module.
class DetailViewController : public ui::TabViewSwitchController {
    Q_OBJECT
public:
    explicit DetailViewController(QObject* parent = nullptr);
    ~DetailViewController() override;

    Ui::DetailViewController* ui = nullptr;
    // Outlets, filled when the view loads.
    QToolButton* sortByButton = nullptr;
    QTreeView* detailView = nullptr;
    QListView* categoryView = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* CleanButton = nullptr;
    QLabel* progressLabel = nullptr;
    QLineEdit* searchField = nullptr;
    // Made on the first load of the list and of the outline.
    CategoryDD* categoryDD = nullptr;
    DetailDD* detailDD = nullptr;
    // The selected category's row, which is also its index in the module's categories.
    int categoryRow = 0;

    std::int64_t cleanSize() const { return cleanSize_; }
    // The top-level nodes of the selected category as last read from the catalogue.
    const std::vector<engine::FolderInfoPtr>& detailFiles() const;

    void viewDidLoad() override;
    void reloadData() override;
    void reloadCategory();
    void reloadDetail();
    void onSelectCategoryRow(int row);

    // The sort menu's items: the title, the keys (tags up to 4) and the directions (5 and up).
    QList<QAction*> sortItems() const;

public slots:
    void searchFiles(QObject* sender);
    void backToView();
    // A category's box asked for `state` (0 or 1).
    void checkCategoryRow(int row, engine::CheckState state);
    // An outline row's box asked for `state` (0 or 1).
    void checkTableRow(const QModelIndex& index, engine::CheckState state);
    void sortFunction(QAction* chosen);
    void clean();
    void cleanProgress(const std::string& path, std::int64_t size);
    void cleanPercent(float fraction);
    void doneClean();
    void updateProgressLabel();

protected:
    QWidget* loadView() override;

private:
    void buildSortMenu();
    void runningChanged(int module, bool running);
    void setControlsEnabled(bool enabled);
    void selectCategoryByCode(int row);
    void followCategorySelection();
    // Whether the row still shows the catalogue's own node at its position (for a child,
    // under the very parent), and whether the category list's record still holds the
    // catalogue's nodes: a stale row must never tick what the user did not see.
    bool rowIsCurrent(const engine::FolderInfoPtr& node, const engine::FolderInfoPtr& parent) const;
    bool categoryIsCurrent(int row) const;

    CategoryCellView* categoryCell_ = nullptr;
    DetailCellView* detailCell_ = nullptr;
    std::int64_t cleanSize_ = 0;
    look::MyUI cleanLook_;
    bool selectingByCode_ = false;
    bool reloadingAfterClean_ = false;
    // Counts reloads, so a reload due at the end of a run is skipped when one came since.
    std::uint64_t reloads_ = 0;
};

}  // namespace tabs
