/*
 * Draws one module row as a 48-pixel picture at the left and a title in the space that remains.
 */
#include "app/ModuleCellDelegate.h"

#include <QIcon>
#include <QPainter>

namespace app {

ModuleCellDelegate::ModuleCellDelegate(QObject* parent)
    : ui::CustomHighlineRowView(parent), title_(look::CellLook::of("module_name_font")) {
    setObjectName(QLatin1String(identifier));
}

QSize ModuleCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // An option without a width yet gets 200; the height is fixed.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, rowHeight);
}

void ModuleCellDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QRect row = option.rect;
    const int picture = 48;
    // In a row 100 high the picture starts 26 pixels down. Its last column is 63 from the row's
    // left, so the title starts at 77.
    const QRect pictureRect(row.left() + 16, row.top() + (row.height() - picture) / 2, picture, picture);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) icon.paint(painter, pictureRect);

    painter->save();
    // Drawn as plain text, elided rather than cut.
    const QRect textRect = row.adjusted(pictureRect.right() - row.left() + 14, 0, -8, 0);
    title_.draw(painter, textRect, index.data(Qt::DisplayRole).toString(), Qt::AlignVCenter | Qt::AlignLeft);
    painter->restore();
}

}  // namespace app
