#include "tabs/TickViewAccessible.h"

#include <QAbstractItemView>
#include <QTreeView>

#include "tabs/TickListView.h"
#include "tabs/TickTreeView.h"

namespace tabs {

namespace {

// One of Qt's cells, with the tick box's three states read from the model.
class TickCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    TickCellAccessible(QAbstractItemView* view, QAccessible::Id inner) : view_(view), innerId_(inner) {}

    QAccessibleInterface* inner() const { return QAccessible::accessibleInterface(innerId_); }
    QAccessibleTableCellInterface* innerCell() const {
        QAccessibleInterface* cell = inner();
        return cell ? cell->tableCellInterface() : nullptr;
    }
    QAccessibleActionInterface* innerActions() const {
        QAccessibleInterface* cell = inner();
        return cell ? cell->actionInterface() : nullptr;
    }

    // The model index the cell shows: an outline counts its rows as shown, expanded ones too.
    QModelIndex modelIndex() const {
        QAccessibleTableCellInterface* cell = innerCell();
        if (!view_ || !view_->model() || !cell) return {};
        const int row = cell->rowIndex();
        const int column = cell->columnIndex();
        // A cell whose row went (a reset) shows no index, not the first row's.
        if (row < 0 || column < 0) return {};
        auto* tree = qobject_cast<QTreeView*>(view_.data());
        if (!tree) return view_->model()->index(row, column, view_->rootIndex());
        // The view maps the cell's place back to its index: counting rows from the top would
        // cost the whole outline for a row far down. The top edge maps back in either scroll
        // mode, above the shown part too.
        const QRect place = inner()->rect();
        if (!place.isEmpty()) {
            const QModelIndex at =
                tree->indexAt(tree->viewport()->mapFromGlobal(QPoint(place.center().x(), place.top())));
            return at.isValid() ? at.siblingAtColumn(column) : QModelIndex();
        }
        QModelIndex at = view_->model()->index(0, 0, tree->rootIndex());
        for (int r = 0; r < row && at.isValid(); ++r) at = tree->indexBelow(at);
        return at.isValid() ? at.siblingAtColumn(column) : QModelIndex();
    }

    // QAccessibleInterface
    bool isValid() const override {
        QAccessibleInterface* cell = inner();
        return view_ && cell && cell->isValid();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* cell = inner();
        return cell ? cell->window() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        QAccessibleInterface* cell = inner();
        return cell ? cell->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (QAccessibleInterface* cell = inner()) cell->setText(t, text);
    }
    QRect rect() const override {
        QAccessibleInterface* cell = inner();
        return cell ? cell->rect() : QRect();
    }
    QAccessible::Role role() const override {
        QAccessibleInterface* cell = inner();
        return cell ? cell->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessibleInterface* cell = inner();
        QAccessible::State state = cell ? cell->state() : QAccessible::State();
        const QModelIndex index = modelIndex();
        const QVariant tick = index.isValid() ? index.data(Qt::CheckStateRole) : QVariant();
        if (tick.isValid()) {
            // A box a running clean has locked is still a box with a state to hear.
            state.checkable = true;
            state.checked = tick.toInt() == Qt::Checked;
            state.checkStateMixed = tick.toInt() == Qt::PartiallyChecked;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        QAccessibleInterface* cell = inner();
        return cell ? cell->interface_cast(t) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell && cell->isSelected();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->columnHeaderCells() : QList<QAccessibleInterface*>();
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->rowHeaderCells() : QList<QAccessibleInterface*>();
    }
    int columnIndex() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->columnIndex() : -1;
    }
    int rowIndex() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->rowIndex() : -1;
    }
    int columnExtent() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->columnExtent() : 1;
    }
    int rowExtent() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->rowExtent() : 1;
    }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override {
        QAccessibleActionInterface* actions = innerActions();
        return actions ? actions->actionNames() : QStringList();
    }
    QString localizedActionName(const QString& name) const override {
        QAccessibleActionInterface* actions = innerActions();
        return actions ? actions->localizedActionName(name) : QAccessibleActionInterface::localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        QAccessibleActionInterface* actions = innerActions();
        return actions ? actions->localizedActionDescription(name)
                       : QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        if (QAccessibleActionInterface* actions = innerActions()) actions->doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        QAccessibleActionInterface* actions = innerActions();
        return actions ? actions->keyBindingsForAction(name) : QStringList();
    }

private:
    QPointer<QAbstractItemView> view_;
    QAccessible::Id innerId_;
};

bool creatingInner = false;

QAccessibleInterface* viewFactory(const QString& className, QObject* object) {
    if (creatingInner || !object || !object->isWidgetType()) return nullptr;
    // Matched by our own class names, which come before Qt's in the search.
    if (className != QLatin1String(TickListView::staticMetaObject.className()) &&
        className != QLatin1String(TickTreeView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<QAbstractItemView*>(object);
    if (!view) return nullptr;
    // Qt's own interface, made by Qt's factory and cached for the view; the cache then takes
    // ours for the view in its place, and ours deletes Qt's with itself.
    creatingInner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    creatingInner = false;
    return inner ? new TickViewAccessible(view, inner) : nullptr;
}

}  // namespace

void TickViewAccessible::install() {
    static const bool installed = (QAccessible::installFactory(&viewFactory), true);
    (void)installed;
}

TickViewAccessible::TickViewAccessible(QAbstractItemView* view, QAccessibleInterface* inner)
    : view_(view), innerId_(QAccessible::uniqueId(inner)) {}

TickViewAccessible::~TickViewAccessible() {
    for (QAccessible::Id cell : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(cell);
    cells_.clear();
    QAccessible::deleteAccessibleInterface(innerId_);
}

QAccessibleInterface* TickViewAccessible::inner() const { return QAccessible::accessibleInterface(innerId_); }

QAccessibleTableInterface* TickViewAccessible::innerTable() const {
    QAccessibleInterface* table = inner();
    return table ? table->tableInterface() : nullptr;
}

QAccessibleInterface* TickViewAccessible::wrap(QAccessibleInterface* cell) const {
    if (!cell || !cell->tableCellInterface() || dynamic_cast<TickCellAccessible*>(cell)) return cell;
    const QAccessible::Id innerId = QAccessible::uniqueId(cell);
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(cells_.value(innerId))) return known;
    auto* ours = new TickCellAccessible(view_, innerId);
    cells_.insert(innerId, QAccessible::registerAccessibleInterface(ours));
    return ours;
}

const QAccessibleInterface* TickViewAccessible::unwrap(const QAccessibleInterface* iface) {
    if (auto* ours = dynamic_cast<const TickCellAccessible*>(iface)) return ours->inner();
    return iface;
}

void TickViewAccessible::dropStaleCells() const {
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (QAccessible::accessibleInterface(it.key())) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = cells_.erase(it);
    }
}

bool TickViewAccessible::isValid() const {
    QAccessibleInterface* table = inner();
    return view_ && table && table->isValid();
}

QObject* TickViewAccessible::object() const { return view_; }

QWindow* TickViewAccessible::window() const {
    QAccessibleInterface* table = inner();
    return table ? table->window() : nullptr;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> TickViewAccessible::relations(
    QAccessible::Relation match) const {
    QAccessibleInterface* table = inner();
    return table ? table->relations(match) : QList<QPair<QAccessibleInterface*, QAccessible::Relation>>();
}

QAccessibleInterface* TickViewAccessible::focusChild() const {
    QAccessibleInterface* table = inner();
    return table ? wrap(table->focusChild()) : nullptr;
}

QAccessibleInterface* TickViewAccessible::childAt(int x, int y) const {
    QAccessibleInterface* table = inner();
    return table ? wrap(table->childAt(x, y)) : nullptr;
}

QAccessibleInterface* TickViewAccessible::parent() const {
    QAccessibleInterface* table = inner();
    return table ? table->parent() : nullptr;
}

QAccessibleInterface* TickViewAccessible::child(int index) const {
    QAccessibleInterface* table = inner();
    return table ? wrap(table->child(index)) : nullptr;
}

int TickViewAccessible::childCount() const {
    QAccessibleInterface* table = inner();
    return table ? table->childCount() : 0;
}

int TickViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QAccessibleInterface* table = inner();
    return table ? table->indexOfChild(unwrap(child)) : -1;
}

QString TickViewAccessible::text(QAccessible::Text t) const {
    QAccessibleInterface* table = inner();
    return table ? table->text(t) : QString();
}

void TickViewAccessible::setText(QAccessible::Text t, const QString& text) {
    if (QAccessibleInterface* table = inner()) table->setText(t, text);
}

QRect TickViewAccessible::rect() const {
    QAccessibleInterface* table = inner();
    return table ? table->rect() : QRect();
}

QAccessible::Role TickViewAccessible::role() const {
    QAccessibleInterface* table = inner();
    return table ? table->role() : QAccessible::NoRole;
}

QAccessible::State TickViewAccessible::state() const {
    QAccessibleInterface* table = inner();
    return table ? table->state() : QAccessible::State();
}

void* TickViewAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface && innerTable()) return static_cast<QAccessibleTableInterface*>(this);
    QAccessibleInterface* table = inner();
    return table ? table->interface_cast(t) : nullptr;
}

QAccessibleInterface* TickViewAccessible::caption() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->caption() : nullptr;
}

QAccessibleInterface* TickViewAccessible::summary() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->summary() : nullptr;
}

QAccessibleInterface* TickViewAccessible::cellAt(int row, int column) const {
    QAccessibleTableInterface* table = innerTable();
    return table ? wrap(table->cellAt(row, column)) : nullptr;
}

int TickViewAccessible::selectedCellCount() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->selectedCellCount() : 0;
}

QList<QAccessibleInterface*> TickViewAccessible::selectedCells() const {
    QAccessibleTableInterface* table = innerTable();
    QList<QAccessibleInterface*> cells = table ? table->selectedCells() : QList<QAccessibleInterface*>();
    for (QAccessibleInterface*& cell : cells) cell = wrap(cell);
    return cells;
}

QString TickViewAccessible::columnDescription(int column) const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->columnDescription(column) : QString();
}

QString TickViewAccessible::rowDescription(int row) const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->rowDescription(row) : QString();
}

int TickViewAccessible::selectedColumnCount() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->selectedColumnCount() : 0;
}

int TickViewAccessible::selectedRowCount() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->selectedRowCount() : 0;
}

int TickViewAccessible::columnCount() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->columnCount() : 0;
}

int TickViewAccessible::rowCount() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->rowCount() : 0;
}

QList<int> TickViewAccessible::selectedColumns() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->selectedColumns() : QList<int>();
}

QList<int> TickViewAccessible::selectedRows() const {
    QAccessibleTableInterface* table = innerTable();
    return table ? table->selectedRows() : QList<int>();
}

bool TickViewAccessible::isColumnSelected(int column) const {
    QAccessibleTableInterface* table = innerTable();
    return table && table->isColumnSelected(column);
}

bool TickViewAccessible::isRowSelected(int row) const {
    QAccessibleTableInterface* table = innerTable();
    return table && table->isRowSelected(row);
}

bool TickViewAccessible::selectRow(int row) {
    QAccessibleTableInterface* table = innerTable();
    return table && table->selectRow(row);
}

bool TickViewAccessible::selectColumn(int column) {
    QAccessibleTableInterface* table = innerTable();
    return table && table->selectColumn(column);
}

bool TickViewAccessible::unselectRow(int row) {
    QAccessibleTableInterface* table = innerTable();
    return table && table->unselectRow(row);
}

bool TickViewAccessible::unselectColumn(int column) {
    QAccessibleTableInterface* table = innerTable();
    return table && table->unselectColumn(column);
}

void TickViewAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    if (QAccessibleTableInterface* table = innerTable()) table->modelChange(event);
    // Qt drops the cells of rows that went; ours of them go too.
    dropStaleCells();
}

}  // namespace tabs
