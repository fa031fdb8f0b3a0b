#pragma once

#include "look/CellLook.h"
#include "tabs/TickCellView.h"

namespace tabs {

// Paints the category list's "categoryCell" rows: box, picture, title over description,
// and the size found, each text in its theme font; no widget per row.
class CategoryCellView : public TickCellView {
    Q_OBJECT
public:
    static const char* const identifier;  // "categoryCell"
    static constexpr int kPictureSide = 40;

    explicit CategoryCellView(QObject* parent = nullptr);

    void reloadStyle();

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    look::CellLook title_, description_, size_;
};

}  // namespace tabs
