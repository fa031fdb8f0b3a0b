#include "tabs/DetailCellView.h"

#include "engine/FolderInfo.h"
#include "look/NSFontExt.h"
#include "look/UIInfo.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QPainter>

namespace tabs {

const char* const DetailCellView::identifier = "detailCell";

namespace {
constexpr int kGap = 8;
}

DetailCellView::DetailCellView(QObject* parent) : QStyledItemDelegate(parent) {
    setObjectName(identifier);
    reloadStyle();
}

DetailCellView::Look DetailCellView::lookOf(const char* key) {
    const look::MyUI ui = look::UIInfo::nsMyUI(key);
    return {look::NSFontExt::fontWithName(ui.name, ui.size), look::UIInfo::textColor(ui)};
}

void DetailCellView::reloadStyle() {
    // The theme file is read once here, not on every paint.
    title_ = lookOf("table_title_font");
    size_ = lookOf("table_size_font");
    path_ = lookOf("table_path_font");
    date_ = lookOf("table_date_font");
    selectColor_ = look::UIInfo::nsColor("main_table_select_color");
}

QRect DetailCellView::checkRect(const QRect& cell) { return TickBox::rectIn(cell, kBoxMargin); }

QSize DetailCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    return QSize(hint.width(), DetailDD::kRowHeight);
}

void DetailCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const DetailDD*>(index.model());
    const engine::FolderInfo* node = model ? model->nodeAt(index) : nullptr;
    if (!node) return;

    painter->save();
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, selectColor_.isValid() ? selectColor_ : Qt::white);

    const QRect cell = option.rect.adjusted(4, 0, -6, 0);
    auto drawText = [&](const Look& look, const QRect& rect, const QString& text, Qt::Alignment align,
                        Qt::TextElideMode elide) {
        painter->setFont(look.font);
        painter->setPen(look.color);
        const QString shown = QFontMetrics(look.font).elidedText(text, elide, rect.width());
        painter->drawText(rect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    };

    switch (index.column()) {
    case DetailDD::NameColumn: {
        const QRect box = checkRect(option.rect);
        TickBox::paint(painter, option, box, node->checked, model->flags(index) & Qt::ItemIsUserCheckable);
        const QRect icon(box.right() + 1 + kGap, option.rect.top() + (option.rect.height() - kIconSide) / 2, kIconSide,
                         kIconSide);
        index.data(Qt::DecorationRole).value<QIcon>().paint(painter, icon);
        drawText(title_, QRect(QPoint(icon.right() + 1 + kGap, cell.top()), cell.bottomRight()),
                 DetailDD::decodedName(node->name), Qt::AlignLeft, Qt::ElideRight);
        break;
    }
    case DetailDD::SizeColumn:
        drawText(size_, cell, DetailDD::sizeText(node->size), Qt::AlignRight, Qt::ElideLeft);
        break;
    case DetailDD::DateColumn:
        drawText(date_, cell, DetailDD::dateText(node->date), Qt::AlignLeft, Qt::ElideRight);
        break;
    case DetailDD::PathColumn:
        drawText(path_, cell, DetailDD::decodedName(node->url), Qt::AlignLeft, Qt::ElideMiddle);
        break;
    }
    if (option.state & QStyle::State_HasFocus && index.column() == DetailDD::NameColumn) {
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

bool DetailCellView::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (index.column() != DetailDD::NameColumn) return false;
    return TickBox::handleEvent(event, model, index, checkRect(option.rect));
}

}  // namespace tabs
