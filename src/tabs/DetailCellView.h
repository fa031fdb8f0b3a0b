#pragma once

#include "look/CellLook.h"
#include "tabs/TickCellView.h"

namespace tabs {

// Paints the outline's "detailCell" rows: box, icon and name in the first column, then the
// size, the date and the path, each in its theme font; no widget per row. Text is drawn as
// plain text, elided to its column.
class DetailCellView : public TickCellView {
    Q_OBJECT
public:
    static const char* const identifier;  // "detailCell"
    static constexpr int kIconSide = 28;

    explicit DetailCellView(QObject* parent = nullptr);

    // Reads the theme's table fonts and the selection colour again.
    void reloadStyle();

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    look::CellLook title_, size_, path_, date_;
};

}  // namespace tabs
