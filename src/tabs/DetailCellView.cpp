/*
 * Paints the file outline cell by cell, straight from the catalogue node behind each row.
 * reloadStyle caches the theme's fonts and colours and paintCell draws with that cache, so a theme
 * change shows only after reloadStyle has run again.
 */
#include "tabs/DetailCellView.h"

#include "engine/FolderInfo.h"
#include "tabs/DetailDD.h"
#include "tabs/TickBox.h"

#include <QPainter>

namespace tabs {

const char* const DetailCellView::identifier = "detailCell";

namespace {
constexpr int kGap = 8;
}

DetailCellView::DetailCellView(QObject* parent)
    : TickCellView(identifier, DetailDD::kRowHeight, 4, DetailDD::NameColumn, parent) {
    reloadStyle();
}

void DetailCellView::reloadStyle() {
    // The theme file is read once here, not on every paint.
    title_ = look::CellLook::of("table_title_font");
    size_ = look::CellLook::of("table_size_font");
    path_ = look::CellLook::of("table_path_font");
    date_ = look::CellLook::of("table_date_font");
    setTableSelectColor(look::CellLook::colorOr("main_table_select_color", Qt::white));
}

// An index from another model, or one without a node, paints nothing. Those returns come before
// save; a return added after it would skip the restore.
void DetailCellView::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const DetailDD*>(index.model());
    const engine::FolderInfo* node = model ? model->nodeAt(index) : nullptr;
    if (!node) return;

    painter->save();
    const QRect cell = option.rect.adjusted(4, 0, -6, 0);
    switch (index.column()) {
        case DetailDD::NameColumn: {
            const QRect box = checkRect(option.rect);
            TickBox::paint(painter, option, box, node->checked, model->flags(index) & Qt::ItemIsUserCheckable);
            // QRect::right() is the last pixel inside, hence the + 1. In a row 46 high the 28
            // pixel icon starts 9 below the top; with box.right() at 29 it covers 38 to 65 and the
            // name starts at 74.
            const QRect icon(box.right() + 1 + kGap, option.rect.top() + (option.rect.height() - kIconSide) / 2,
                             kIconSide, kIconSide);
            index.data(Qt::DecorationRole).value<QIcon>().paint(painter, icon);
            title_.draw(painter, QRect(QPoint(icon.right() + 1 + kGap, cell.top()), cell.bottomRight()),
                        DetailDD::decodedName(node->name), Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideRight);
            break;
        }
        // Cut on the left, so the end of the text with its unit stays readable.
        case DetailDD::SizeColumn:
            size_.draw(painter, cell, DetailDD::sizeText(node->size), Qt::AlignRight | Qt::AlignVCenter, Qt::ElideLeft);
            break;
        case DetailDD::DateColumn:
            date_.draw(painter, cell, DetailDD::dateText(node->date), Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideRight);
            break;
        // Cut in the middle, which keeps both the start and the end of the path.
        case DetailDD::PathColumn:
            path_.draw(painter, cell, DetailDD::decodedName(node->url), Qt::AlignLeft | Qt::AlignVCenter,
                       Qt::ElideMiddle);
            break;
    }
    painter->restore();
}

}  // namespace tabs
