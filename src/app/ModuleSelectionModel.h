#pragma once

#include <QItemSelectionModel>

#include <functional>

namespace app {

// The module list's selection: every request to select a row (a click, also on the row
// already selected, or a key) is told to the owner before the row is selected.
class ModuleSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using ShouldSelect = std::function<bool(int row)>;

    ModuleSelectionModel(QAbstractItemModel* model, ShouldSelect shouldSelect, QObject* parent = nullptr);

    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

private:
    ShouldSelect shouldSelect_;
};

}  // namespace app
