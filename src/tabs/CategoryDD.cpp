/*
 * Presents the categories of one engine module as a one-column table, working on its own copy of
 * them. The copy changes only through reloadData() and reloadStates(), so changes in the engine
 * show after one of these is called. Ticks and row selections travel the other way, through
 * callbacks, and a tick does not alter the copy itself.
 */
#include "tabs/CategoryDD.h"

#include "ui/RunRegistry.h"
#include "engine/ModuleInfo.h"
#include "tabs/NodeIcon.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QPointer>

namespace tabs {

CategoryDD::CategoryDD(int index, OnSelectRow onSelectRow, QObject* parent)
    : QAbstractTableModel(parent), index_(index), onSelectRow_(std::move(onSelectRow)) {}

void CategoryDD::reloadData(int index) {
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    std::vector<engine::Category> fresh;
    // An index outside the modules leaves `fresh` empty, which clears the table.
    if (index >= 0 && index < static_cast<int>(modules.size()))
        fresh = modules[static_cast<std::size_t>(index)].categories;
    if (index == index_ && fresh.size() == categories_.size()) {
        // Same rows: new values only, so the view keeps its selection.
        categories_ = std::move(fresh);
        if (!categories_.empty()) emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, 0));
        return;
    }
    beginResetModel();
    // Changed inside the reset, so views never see the new module number with the old rows.
    index_ = index;
    categories_ = std::move(fresh);
    endResetModel();
}

// Copies just state and size, leaving titles, descriptions and pictures alone. A different number
// of categories means the rows no longer match by position, so everything is reloaded.
void CategoryDD::reloadStates() {
    const std::vector<engine::Module>& modules = engine::ModuleInfo::modules();
    if (index_ < 0 || index_ >= static_cast<int>(modules.size())) return;
    const auto& fresh = modules[static_cast<std::size_t>(index_)].categories;
    if (fresh.size() != categories_.size()) return reloadData(index_);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        categories_[i].state = fresh[i].state;
        categories_[i].size = fresh[i].size;
    }
    if (!categories_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CategoryDD::scan(engine::Progress progress, engine::ShowPercent showPercent, engine::Done done) {
    // Like every scan, it is known to the run registry, so no clean overlaps it.
    const int module = index_;
    ui::RunRegistry::shared().begin(module);
    // The model may be destroyed before the scan completes. The reload is then skipped, but the
    // run is still ended and `done` still called.
    QPointer<CategoryDD> self(this);
    engine::ModuleInfo::scan(module, std::move(progress), std::move(showPercent), [self, done, module] {
        // Reloads the module shown now, which need not be the one scanned. This happens before
        // `done`, so the caller finds the new values in place.
        if (self) self->reloadData(self->index_);
        ui::RunRegistry::shared().end(module);
        if (done) done();
    });
}

bool CategoryDD::shouldSelectRow(int row) {
    if (onSelectRow_) onSelectRow_(row);
    return true;
}

void CategoryDD::setTicksEnabled(bool enabled) {
    // Without a change there is no repaint; with one, the rows are announced because flags()
    // decides how the cell view paints the box.
    if (ticksEnabled_ == enabled) return;
    ticksEnabled_ = enabled;
    if (!categories_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CategoryDD::reloadRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    emit dataChanged(index(row, 0), index(row, 0));
}

// Gives nullptr for an index that is invalid, belongs to another model or lies past the last row.
// The pointer is into categories_ and must not be kept across a reload.
const engine::Category* CategoryDD::at(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() >= static_cast<int>(categories_.size()))
        return nullptr;
    return &categories_[static_cast<std::size_t>(index.row())];
}

int CategoryDD::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children: the table is flat.
    return parent.isValid() ? 0 : static_cast<int>(categories_.size());
}

int CategoryDD::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant CategoryDD::data(const QModelIndex& index, int role) const {
    const engine::Category* category = at(index);
    if (!category) return QVariant();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return QString::fromStdString(category->title);
        case Qt::AccessibleDescriptionRole:
            return DetailDD::sizeText(category->size) + QStringLiteral(", ") +
                   QString::fromStdString(category->description);
        case Qt::ToolTipRole:
            return QString::fromStdString(category->description);
        case Qt::DecorationRole:
            return NodeIcon::named(category->image);
        case Qt::CheckStateRole:
            return TickBox::toQt(category->state);
        case Qt::SizeHintRole:
            return QSize(-1, kRowHeight);
    }
    return QVariant();
}

bool CategoryDD::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !ticksEnabled_ || !at(index)) return false;
    const engine::CheckState state = TickBox::fromQt(value.toInt());
    // A state of -1 is passed on as 1, so a click asks for a full tick, not a mixed one. The new
    // state is not stored here and appears with the next reload.
    if (onCheck_) onCheck_(index.row(), state == -1 ? 1 : state);
    return true;
}

Qt::ItemFlags CategoryDD::flags(const QModelIndex& index) const {
    if (!at(index)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The same switch is tested in setData(), so a tick set by code is refused as well.
    if (ticksEnabled_) f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace tabs
