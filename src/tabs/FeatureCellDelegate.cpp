/*
 * Paints a feature row as a fixed-size picture at the left with wrapped text beside it, both taken
 * from the index's decoration and display roles. The theme record is read in restyle and kept in
 * look_, so painting does no theme lookup, and a changed theme shows only after restyle runs
 * again.
 */
#include "tabs/FeatureCellDelegate.h"

#include "tabs/FeatureDD.h"

#include <QIcon>
#include <QPainter>

namespace tabs {

namespace {
constexpr int kMargin = 12;
constexpr int kPicture = 56;
}  // namespace

FeatureCellDelegate::FeatureCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    setObjectName(identifier());
    restyle();
}

void FeatureCellDelegate::restyle() {
    look_ = look::CellLook::of("module_feature_font");
}

void FeatureCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect cell = option.rect;
    const QIcon picture = index.data(Qt::DecorationRole).value<QIcon>();
    // Centred vertically: in an 80-high row the picture starts (80 - 56) / 2 = 12 below the top,
    // the same gap as kMargin at its left.
    const QRect pictureRect(cell.left() + kMargin, cell.top() + (cell.height() - kPicture) / 2, kPicture, kPicture);
    if (!picture.isNull()) picture.paint(painter, pictureRect);

    // Plain text: a description is never read as markup.
    const QRect textRect = cell.adjusted(kMargin + kPicture + kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    painter->setFont(look_.font);
    painter->setPen(look_.color);
    // Text too long for the row is cut here instead of running into the next row; restore() lifts
    // the clip again.
    painter->setClipRect(textRect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize FeatureCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), FeatureDD::kRowHeight);
}

}  // namespace tabs
