/*
 * Draws a category row directly from the CategoryDD model, laying it out from both ends: box and
 * picture from the left, size text from the right, and the two text lines in the space between.
 * Fonts and the selection colour are looked up by name in the theme and kept until reloadStyle()
 * runs again.
 */
#include "tabs/CategoryCellView.h"

#include "tabs/CategoryDD.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QPainter>

namespace tabs {

const char* const CategoryCellView::identifier = "categoryCell";

namespace {
constexpr int kGap = 8;
}

CategoryCellView::CategoryCellView(QObject* parent) : TickCellView(identifier, CategoryDD::kRowHeight, 6, 0, parent) {
    reloadStyle();
}

void CategoryCellView::reloadStyle() {
    title_ = look::CellLook::of("category_title_font");
    description_ = look::CellLook::of("category_description_font");
    size_ = look::CellLook::of("category_size_font");
    setTableSelectColor(look::CellLook::colorOr("main_category_select_color", Qt::white));
}

void CategoryCellView::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryDD*>(index.model());
    // An index from another kind of model, or a row past the current categories, paints nothing.
    if (!model || index.row() >= static_cast<int>(model->categories().size())) return;
    const engine::Category& category = model->categories()[static_cast<std::size_t>(index.row())];

    painter->save();

    const QRect box = checkRect(option.rect);
    TickBox::paint(painter, option, box, category.state, model->flags(index) & Qt::ItemIsUserCheckable);
    // QRect::right() is the last pixel inside, hence the + 1: a box ending at 30 puts the picture
    // at 39.
    const QRect picture(box.right() + 1 + kGap, option.rect.top() + (option.rect.height() - kPictureSide) / 2,
                        kPictureSide, kPictureSide);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, picture);

    const QString sizeText = DetailDD::sizeText(category.size);
    // Measured first, because the title and description must end kGap before the size. With a
    // right edge of 399 and a width of 50 they stop at 331.
    const int sizeWidth = QFontMetrics(size_.font).horizontalAdvance(sizeText);
    const QRect text(QPoint(picture.right() + 1 + kGap, option.rect.top() + 6),
                     QPoint(option.rect.right() - 10 - sizeWidth - kGap, option.rect.bottom() - 6));
    // A text height of 48 gives the title 24 and the description 22, with 2 between.
    const int half = text.height() / 2;
    title_.draw(painter, QRect(text.left(), text.top(), text.width(), half), QString::fromStdString(category.title),
                Qt::AlignLeft | Qt::AlignBottom);
    description_.draw(painter, QRect(text.left(), text.top() + half + 2, text.width(), text.height() - half - 2),
                      QString::fromStdString(category.description), Qt::AlignLeft | Qt::AlignTop);
    size_.draw(painter,
               QRect(QPoint(option.rect.right() - 10 - sizeWidth, option.rect.top()),
                     QPoint(option.rect.right() - 10, option.rect.bottom())),
               sizeText, Qt::AlignRight | Qt::AlignVCenter);
    painter->restore();
}

}  // namespace tabs
