/*
 * Puts a callback in front of row selection: both select() overloads ask it first, and a false
 * answer drops the whole request, leaving the selection as it was.
 */
#include "app/ModuleSelectionModel.h"

namespace app {

ModuleSelectionModel::ModuleSelectionModel(QAbstractItemModel* model, ShouldSelect shouldSelect, QObject* parent)
    : QItemSelectionModel(model, parent), shouldSelect_(std::move(shouldSelect)) {}

void ModuleSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    // A plain Clear or Deselect lacks the Select flag and passes unasked.
    if (index.isValid() && (command & Select) && shouldSelect_ && !shouldSelect_(index.row())) return;
    QItemSelectionModel::select(index, command);
}

void ModuleSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
    if (!selection.isEmpty() && (command & Select) && shouldSelect_) {
        // The answer for the first index decides for the whole selection.
        const QModelIndex index = selection.indexes().value(0);
        if (index.isValid() && !shouldSelect_(index.row())) return;
    }
    QItemSelectionModel::select(selection, command);
}

}  // namespace app
