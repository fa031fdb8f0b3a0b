/*
 * Paints a list row in two layers: the select colour goes straight onto the row's rectangle, then
 * the cell is drawn through the virtual paintCell with the selected and focus flags removed.
 */
#include "ui/CustomHighlineRowView.h"

#include <QPainter>

namespace ui {

CustomHighlineRowView::CustomHighlineRowView(QObject* parent) : QStyledItemDelegate(parent) {}

void CustomHighlineRowView::drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, tableSelectColor_);
}

void CustomHighlineRowView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    drawBackground(painter, option, index);
    // The option arrives const, so the flags are cleared on a copy; drawBackground has already
    // read State_Selected from the original.
    QStyleOptionViewItem cell(option);
    // The style's own highlight would cover the row's colour.
    cell.state &= ~QStyle::State_Selected;
    cell.state &= ~QStyle::State_HasFocus;
    paintCell(painter, cell, index);
}

void CustomHighlineRowView::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace ui
