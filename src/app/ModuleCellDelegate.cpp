#include "app/ModuleCellDelegate.h"

#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <QIcon>
#include <QPainter>

namespace app {

ModuleCellDelegate::ModuleCellDelegate(QObject* parent) : CustomHighlineRowView(parent) {
    setObjectName(QLatin1String(identifier));
}

QSize ModuleCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width() > 0 ? option.rect.width() : 200, rowHeight);
}

void ModuleCellDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const look::MyUI font = look::UIInfo::nsMyUI("module_name_font");
    const QRect row = option.rect;
    const int picture = 48;
    const QRect pictureRect(row.left() + 16, row.top() + (row.height() - picture) / 2, picture, picture);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) icon.paint(painter, pictureRect);

    painter->save();
    painter->setFont(look::NSFontExt::fontWithName(font.name, font.size));
    painter->setPen(look::UIInfo::textColor(font));
    const QRect textRect = row.adjusted(pictureRect.right() - row.left() + 14, 0, -8, 0);
    // Drawn as plain text, elided rather than cut.
    const QString title = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
    painter->restore();
}

}  // namespace app
