#include "tabs/CategoryCellView.h"

#include "look/NSFontExt.h"
#include "look/UIInfo.h"
#include "tabs/CategoryDD.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QPainter>

namespace tabs {

const char* const CategoryCellView::identifier = "categoryCell";

namespace {
constexpr int kGap = 8;
}

CategoryCellView::CategoryCellView(QObject* parent) : QStyledItemDelegate(parent) {
    setObjectName(identifier);
    reloadStyle();
}

CategoryCellView::Look CategoryCellView::lookOf(const char* key) {
    const look::MyUI ui = look::UIInfo::nsMyUI(key);
    return {look::NSFontExt::fontWithName(ui.name, ui.size), look::UIInfo::textColor(ui)};
}

void CategoryCellView::reloadStyle() {
    title_ = lookOf("category_title_font");
    description_ = lookOf("category_description_font");
    size_ = lookOf("category_size_font");
    selectColor_ = look::UIInfo::nsColor("main_category_select_color");
}

QRect CategoryCellView::checkRect(const QRect& cell) { return TickBox::rectIn(cell, kBoxMargin); }

QSize CategoryCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CategoryDD::kRowHeight);
}

void CategoryCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CategoryDD*>(index.model());
    if (!model || index.row() >= static_cast<int>(model->categories().size())) return;
    const engine::Category& category = model->categories()[static_cast<std::size_t>(index.row())];

    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, selectColor_.isValid() ? selectColor_ : Qt::white);

    const QRect box = checkRect(option.rect);
    TickBox::paint(painter, option, box, category.state, model->flags(index) & Qt::ItemIsUserCheckable);
    const QRect picture(box.right() + 1 + kGap, option.rect.top() + (option.rect.height() - kPictureSide) / 2,
                        kPictureSide, kPictureSide);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, picture);

    const QString sizeText = DetailDD::sizeText(category.size);
    const int sizeWidth = QFontMetrics(size_.font).horizontalAdvance(sizeText);
    const QRect text(QPoint(picture.right() + 1 + kGap, option.rect.top() + 6),
                     QPoint(option.rect.right() - 10 - sizeWidth - kGap, option.rect.bottom() - 6));
    auto draw = [&](const Look& look, const QRect& rect, const QString& value, Qt::Alignment align) {
        painter->setFont(look.font);
        painter->setPen(look.color);
        painter->drawText(rect, static_cast<int>(align | Qt::TextSingleLine),
                          QFontMetrics(look.font).elidedText(value, Qt::ElideRight, rect.width()));
    };
    const int half = text.height() / 2;
    draw(title_, QRect(text.left(), text.top(), text.width(), half), QString::fromStdString(category.title),
         Qt::AlignLeft | Qt::AlignBottom);
    draw(description_, QRect(text.left(), text.top() + half + 2, text.width(), text.height() - half - 2),
         QString::fromStdString(category.description), Qt::AlignLeft | Qt::AlignTop);
    draw(size_, QRect(QPoint(option.rect.right() - 10 - sizeWidth, option.rect.top()),
                      QPoint(option.rect.right() - 10, option.rect.bottom())),
         sizeText, Qt::AlignRight | Qt::AlignVCenter);
    painter->restore();
}

bool CategoryCellView::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    return TickBox::handleEvent(event, model, index, checkRect(option.rect));
}

}  // namespace tabs
