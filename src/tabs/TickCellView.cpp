/*
 * Fixes the height of painted rows and hands events on the box's column to TickBox. Sizing and hit
 * testing use the numbers given at construction.
 */
#include "tabs/TickCellView.h"

#include "tabs/TickBox.h"

namespace tabs {

TickCellView::TickCellView(const char* identifier, int rowHeight, int boxMargin, int boxColumn, QObject* parent)
    : ui::CustomHighlineRowView(parent), rowHeight_(rowHeight), boxMargin_(boxMargin), boxColumn_(boxColumn) {
    setObjectName(QLatin1String(identifier));
}

QRect TickCellView::checkRect(const QRect& cell) const { return TickBox::rectIn(cell, boxMargin_); }

QSize TickCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The width stays what the base row works out; only the height is replaced.
    return QSize(ui::CustomHighlineRowView::sizeHint(option, index).width(), rowHeight_);
}

bool TickCellView::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    // False tells the view that the delegate didn't take the event.
    if (index.column() != boxColumn_) return false;
    return TickBox::handleEvent(event, model, index, checkRect(option.rect));
}

}  // namespace tabs
