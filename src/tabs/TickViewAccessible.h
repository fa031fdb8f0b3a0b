#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>

class QAbstractItemView;

namespace tabs {

// The interface of a TickListView or TickTreeView for screen readers: Qt's own, with cells
// that report a mixed tick box as mixed (Qt reads only checked or not). Everything else is Qt's.
class TickViewAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    // Installed once, by the first such view made, before anything asks for its interface.
    static void install();

    TickViewAccessible(QAbstractItemView* view, QAccessibleInterface* inner);
    ~TickViewAccessible() override;
    TickViewAccessible(const TickViewAccessible&) = delete;
    TickViewAccessible& operator=(const TickViewAccessible&) = delete;

    // QAccessibleInterface
    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    QAccessibleInterface* inner() const;
    QAccessibleTableInterface* innerTable() const;
    // Qt's cell as ours; anything that is no cell (a header) stays Qt's.
    QAccessibleInterface* wrap(QAccessibleInterface* cell) const;
    static const QAccessibleInterface* unwrap(const QAccessibleInterface* iface);
    void dropStaleCells() const;

    QPointer<QAbstractItemView> view_;
    QAccessible::Id innerId_ = 0;
    // Qt's cell id -> our cell's id.
    mutable QHash<QAccessible::Id, QAccessible::Id> cells_;
};

}  // namespace tabs
