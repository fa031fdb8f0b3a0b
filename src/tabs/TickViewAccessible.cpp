/*
 * Puts a wrapper around Qt's accessible interface of a tick view and around each cell it hands
 * out. viewFactory() answers Qt's query for a view with a TickViewAccessible, which forwards calls
 * to Qt's interface and passes cells through wrap(). A wrapped cell forwards too, but reads the
 * tick from the model. Interfaces are held by id in Qt's accessibility cache, not by pointer, so
 * one that Qt has deleted is found missing at the next call. The wrapper owns its cells and Qt's
 * view interface, and drops cells whose Qt counterpart went after a model change.
 */
#include "tabs/TickViewAccessible.h"

#include <QAbstractItemView>
#include <QTreeView>

#include <functional>
#include <type_traits>
#include <utility>

#include "tabs/TickListView.h"
#include "tabs/TickTreeView.h"

namespace tabs {

namespace {

// `member` of Qt's own interface `target`, or an empty answer once that interface is gone.
template <typename T, typename Member, typename... Args>
auto callInner(T* target, Member member, Args&&... args) {
    using Result = std::invoke_result_t<Member, T*, Args...>;
    // Result() is a null pointer, false, 0 or an empty string or list, and plain void for setters.
    // Where 0 would be a real answer, such as row 0 or child 0, the methods test the target
    // themselves and return -1.
    if (!target) return Result();
    return std::invoke(member, target, std::forward<Args>(args)...);
}

// One of Qt's cells, with the tick box's three states read from the model.
class TickCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    // Both links may outlive what they point at: the QPointer turns null with the view, and the id
    // stops resolving once Qt deletes its cell.
    TickCellAccessible(QAbstractItemView* view, QAccessible::Id inner) : view_(view), innerId_(inner) {}

    // Looked up afresh on every call. Keeping the pointer would leave it dangling when Qt drops
    // the cell, for instance after rows are removed.
    QAccessibleInterface* inner() const { return QAccessible::accessibleInterface(innerId_); }
    QAccessibleTableCellInterface* innerCell() const {
        return callInner(inner(), &QAccessibleInterface::tableCellInterface);
    }
    QAccessibleActionInterface* innerActions() const {
        return callInner(inner(), &QAccessibleInterface::actionInterface);
    }

    // The model index the cell shows: an outline counts its rows as shown, expanded ones too.
    QModelIndex modelIndex() const {
        QAccessibleTableCellInterface* cell = innerCell();
        // Without a view, a model or Qt's cell there is no place to map, and the invalid index
        // makes state() leave Qt's answer as it is.
        if (!view_ || !view_->model() || !cell) return {};
        const int row = cell->rowIndex();
        const int column = cell->columnIndex();
        // A cell whose row went (a reset) shows no index, not the first row's.
        if (row < 0 || column < 0) return {};
        auto* tree = qobject_cast<QTreeView*>(view_.data());
        // A list has no nested rows, so the row number is the model's row under the root.
        if (!tree) return view_->model()->index(row, column, view_->rootIndex());
        // The view maps the cell's place back to its index: counting rows from the top would
        // cost the whole outline for a row far down. The top edge maps back in either scroll
        // mode, above the shown part too.
        const QRect place = inner()->rect();
        if (!place.isEmpty()) {
            // The place is in screen coordinates, while indexAt() wants the viewport's. With the
            // viewport's top at 200 on screen and the cell's top at 300, the lookup is at y = 100.
            const QModelIndex at =
                tree->indexAt(tree->viewport()->mapFromGlobal(QPoint(place.center().x(), place.top())));
            // The point only has to find the right row; the column is set from Qt's cell,
            // whichever column the point fell in.
            return at.isValid() ? at.siblingAtColumn(column) : QModelIndex();
        }
        // With no rectangle to look up, the rows are walked as shown, which costs one step per
        // row. For row 2 under an expanded first row with two children, the steps are first row,
        // first child, second child.
        QModelIndex at = view_->model()->index(0, 0, tree->rootIndex());
        // Ends early with an invalid index if the outline has fewer rows than the cell claims.
        for (int r = 0; r < row && at.isValid(); ++r) at = tree->indexBelow(at);
        return at.isValid() ? at.siblingAtColumn(column) : QModelIndex();
    }

    // QAccessibleInterface
    bool isValid() const override { return view_ && callInner(inner(), &QAccessibleInterface::isValid); }
    // A cell is no QObject of its own; the view is reached through parent().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return callInner(inner(), &QAccessibleInterface::window); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Asked for through the view, so the answer is the cached TickViewAccessible rather than Qt's
    // interface behind it. table() relies on this too.
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return callInner(inner(), &QAccessibleInterface::text, t); }
    void setText(QAccessible::Text t, const QString& text) override {
        callInner(inner(), &QAccessibleInterface::setText, t, text);
    }
    QRect rect() const override { return callInner(inner(), &QAccessibleInterface::rect); }
    QAccessible::Role role() const override {
        QAccessibleInterface* cell = inner();
        return cell ? cell->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        // Starts from Qt's answer, so focus, selection and the other flags stay as Qt reports
        // them.
        QAccessible::State state = callInner(inner(), &QAccessibleInterface::state);
        const QModelIndex index = modelIndex();
        // Without a tick value the cell has no box, and Qt's state goes out unchanged.
        const QVariant tick = index.isValid() ? index.data(Qt::CheckStateRole) : QVariant();
        if (tick.isValid()) {
            // A box a running clean has locked is still a box with a state to hear.
            state.checkable = true;
            // Both flags are set each time, so a mixed box is never checked as well: Checked gives
            // true and false, PartiallyChecked gives false and true, Unchecked gives false twice.
            state.checked = tick.toInt() == Qt::Checked;
            state.checkStateMixed = tick.toInt() == Qt::PartiallyChecked;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The casts matter because the result is a void pointer: each base sits at its own address
        // within the object, and the caller turns the pointer straight back into that base.
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return callInner(inner(), &QAccessibleInterface::interface_cast, t);
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return callInner(innerCell(), &QAccessibleTableCellInterface::isSelected); }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        return callInner(innerCell(), &QAccessibleTableCellInterface::columnHeaderCells);
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        return callInner(innerCell(), &QAccessibleTableCellInterface::rowHeaderCells);
    }
    int columnIndex() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        // -1 marks a cell that is gone; modelIndex() turns down negative places the same way.
        return cell ? cell->columnIndex() : -1;
    }
    int rowIndex() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->rowIndex() : -1;
    }
    int columnExtent() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        // A lone cell spans one column, so 1 is the neutral answer when Qt's cell is gone.
        return cell ? cell->columnExtent() : 1;
    }
    int rowExtent() const override {
        QAccessibleTableCellInterface* cell = innerCell();
        return cell ? cell->rowExtent() : 1;
    }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override {
        return callInner(innerActions(), &QAccessibleActionInterface::actionNames);
    }
    QString localizedActionName(const QString& name) const override {
        QAccessibleActionInterface* actions = innerActions();
        // Falls back to Qt's standard wording for the action name instead of an empty string.
        return actions ? actions->localizedActionName(name) : QAccessibleActionInterface::localizedActionName(name);
    }
    QString localizedActionDescription(const QString& name) const override {
        QAccessibleActionInterface* actions = innerActions();
        return actions ? actions->localizedActionDescription(name)
                       : QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override {
        // Qt's cell carries the action out; the wrapper changes only how the state is reported.
        callInner(innerActions(), &QAccessibleActionInterface::doAction, name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        return callInner(innerActions(), &QAccessibleActionInterface::keyBindingsForAction, name);
    }

private:
    QPointer<QAbstractItemView> view_;
    QAccessible::Id innerId_;
};

// Set while viewFactory() asks Qt for the view's own interface. That query calls viewFactory()
// again, and the null it then returns lets the search go on to Qt's factory; without the flag the
// two would call each other endlessly.
bool creatingInner = false;

// Qt calls this with the object's class name and then those of its base classes, until a factory
// returns an interface. Null means "not mine" and lets the search go on.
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
    // The wrapper is made only around a real interface; otherwise the search continues as if this
    // factory were absent.
    return inner ? new TickViewAccessible(view, inner) : nullptr;
}

}  // namespace

void TickViewAccessible::install() {
    // Every view's constructor comes through here, but a static local is initialised once, so the
    // factory is added a single time. The comma gives the initialiser a value, as installFactory()
    // returns none.
    static const bool installed = (QAccessible::installFactory(&viewFactory), true);
    (void)installed;
}

TickViewAccessible::TickViewAccessible(QAbstractItemView* view, QAccessibleInterface* inner)
    : view_(view), innerId_(QAccessible::uniqueId(inner)) {}

// The cache holds the interfaces, so they are deleted by id through it, never with a plain delete.
// That also takes their ids out of the cache.
TickViewAccessible::~TickViewAccessible() {
    for (QAccessible::Id cell : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(cell);
    cells_.clear();
    QAccessible::deleteAccessibleInterface(innerId_);
}

QAccessibleInterface* TickViewAccessible::inner() const { return QAccessible::accessibleInterface(innerId_); }

QAccessibleTableInterface* TickViewAccessible::innerTable() const {
    return callInner(inner(), &QAccessibleInterface::tableInterface);
}

// Gives one wrapper per Qt cell, so a screen reader that asks twice gets the same interface and
// id. Null and wrappers already made come back as they are.
QAccessibleInterface* TickViewAccessible::wrap(QAccessibleInterface* cell) const {
    if (!cell || !cell->tableCellInterface() || dynamic_cast<TickCellAccessible*>(cell)) return cell;
    const QAccessible::Id innerId = QAccessible::uniqueId(cell);
    // An unseen cell gives id 0, which resolves to nothing, so a wrapper is made below. The same
    // happens if the known wrapper has been deleted, and insert() then replaces its old entry.
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(cells_.value(innerId))) return known;
    auto* ours = new TickCellAccessible(view_, innerId);
    // Registering hands the wrapper to Qt's cache and yields the id by which it is later found and
    // deleted.
    cells_.insert(innerId, QAccessible::registerAccessibleInterface(ours));
    return ours;
}

const QAccessibleInterface* TickViewAccessible::unwrap(const QAccessibleInterface* iface) {
    if (auto* ours = dynamic_cast<const TickCellAccessible*>(iface)) return ours->inner();
    return iface;
}

// Deletes the wrappers whose Qt cell no longer resolves. If cells_ maps A to X and B to Y and Qt
// has dropped A, X is deleted with its entry, while B and Y stay.
void TickViewAccessible::dropStaleCells() const {
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (QAccessible::accessibleInterface(it.key())) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        // erase() returns the next entry; advancing the erased iterator would be invalid.
        it = cells_.erase(it);
    }
}

bool TickViewAccessible::isValid() const { return view_ && callInner(inner(), &QAccessibleInterface::isValid); }

QObject* TickViewAccessible::object() const { return view_; }

QWindow* TickViewAccessible::window() const { return callInner(inner(), &QAccessibleInterface::window); }

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> TickViewAccessible::relations(
    QAccessible::Relation match) const {
    return callInner(inner(), &QAccessibleInterface::relations, match);
}

QAccessibleInterface* TickViewAccessible::focusChild() const {
    // The focused cell is wrapped as well, or moving through the rows by keyboard would announce
    // Qt's two-state tick.
    return wrap(callInner(inner(), &QAccessibleInterface::focusChild));
}

QAccessibleInterface* TickViewAccessible::childAt(int x, int y) const {
    return wrap(callInner(inner(), &QAccessibleInterface::childAt, x, y));
}

QAccessibleInterface* TickViewAccessible::parent() const { return callInner(inner(), &QAccessibleInterface::parent); }

QAccessibleInterface* TickViewAccessible::child(int index) const {
    return wrap(callInner(inner(), &QAccessibleInterface::child, index));
}

int TickViewAccessible::childCount() const { return callInner(inner(), &QAccessibleInterface::childCount); }

int TickViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QAccessibleInterface* table = inner();
    // Qt's table knows only its own cells, so ours is swapped for Qt's before the search.
    return table ? table->indexOfChild(unwrap(child)) : -1;
}

QString TickViewAccessible::text(QAccessible::Text t) const {
    return callInner(inner(), &QAccessibleInterface::text, t);
}

void TickViewAccessible::setText(QAccessible::Text t, const QString& text) {
    callInner(inner(), &QAccessibleInterface::setText, t, text);
}

QRect TickViewAccessible::rect() const { return callInner(inner(), &QAccessibleInterface::rect); }

QAccessible::Role TickViewAccessible::role() const {
    QAccessibleInterface* table = inner();
    return table ? table->role() : QAccessible::NoRole;
}

QAccessible::State TickViewAccessible::state() const { return callInner(inner(), &QAccessibleInterface::state); }

void* TickViewAccessible::interface_cast(QAccessible::InterfaceType t) {
    // Offered only while Qt's interface has a table behind it, since every table method forwards
    // there.
    if (t == QAccessible::TableInterface && innerTable()) return static_cast<QAccessibleTableInterface*>(this);
    return callInner(inner(), &QAccessibleInterface::interface_cast, t);
}

QAccessibleInterface* TickViewAccessible::caption() const {
    return callInner(innerTable(), &QAccessibleTableInterface::caption);
}

QAccessibleInterface* TickViewAccessible::summary() const {
    return callInner(innerTable(), &QAccessibleTableInterface::summary);
}

QAccessibleInterface* TickViewAccessible::cellAt(int row, int column) const {
    // Rows and columns keep Qt's numbering; only the cell returned is exchanged.
    return wrap(callInner(innerTable(), &QAccessibleTableInterface::cellAt, row, column));
}

int TickViewAccessible::selectedCellCount() const {
    return callInner(innerTable(), &QAccessibleTableInterface::selectedCellCount);
}

QList<QAccessibleInterface*> TickViewAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells = callInner(innerTable(), &QAccessibleTableInterface::selectedCells);
    // The loop variable is a reference, so each entry of this list is replaced in place.
    for (QAccessibleInterface*& cell : cells) cell = wrap(cell);
    return cells;
}

QString TickViewAccessible::columnDescription(int column) const {
    return callInner(innerTable(), &QAccessibleTableInterface::columnDescription, column);
}

QString TickViewAccessible::rowDescription(int row) const {
    return callInner(innerTable(), &QAccessibleTableInterface::rowDescription, row);
}

int TickViewAccessible::selectedColumnCount() const {
    return callInner(innerTable(), &QAccessibleTableInterface::selectedColumnCount);
}

int TickViewAccessible::selectedRowCount() const {
    return callInner(innerTable(), &QAccessibleTableInterface::selectedRowCount);
}

int TickViewAccessible::columnCount() const { return callInner(innerTable(), &QAccessibleTableInterface::columnCount); }

int TickViewAccessible::rowCount() const { return callInner(innerTable(), &QAccessibleTableInterface::rowCount); }

QList<int> TickViewAccessible::selectedColumns() const {
    return callInner(innerTable(), &QAccessibleTableInterface::selectedColumns);
}

QList<int> TickViewAccessible::selectedRows() const {
    return callInner(innerTable(), &QAccessibleTableInterface::selectedRows);
}

bool TickViewAccessible::isColumnSelected(int column) const {
    return callInner(innerTable(), &QAccessibleTableInterface::isColumnSelected, column);
}

bool TickViewAccessible::isRowSelected(int row) const {
    return callInner(innerTable(), &QAccessibleTableInterface::isRowSelected, row);
}

bool TickViewAccessible::selectRow(int row) {
    // False here also covers a table that is gone, so nothing is claimed to be selected.
    return callInner(innerTable(), &QAccessibleTableInterface::selectRow, row);
}

bool TickViewAccessible::selectColumn(int column) {
    return callInner(innerTable(), &QAccessibleTableInterface::selectColumn, column);
}

bool TickViewAccessible::unselectRow(int row) {
    return callInner(innerTable(), &QAccessibleTableInterface::unselectRow, row);
}

bool TickViewAccessible::unselectColumn(int column) {
    return callInner(innerTable(), &QAccessibleTableInterface::unselectColumn, column);
}

void TickViewAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Qt must handle the change first: dropStaleCells() finds stale wrappers by Qt ids that no
    // longer resolve. The other way round, they would stay until the next change.
    callInner(innerTable(), &QAccessibleTableInterface::modelChange, event);
    // Qt drops the cells of rows that went; ours of them go too.
    dropStaleCells();
}

}  // namespace tabs
