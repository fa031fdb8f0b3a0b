#pragma once

#include "app/CustomHighlineRowView.h"
#include "tabs/CellLook.h"

namespace tabs {

// Paints the category list's "categoryCell" rows: box, picture, title over description,
// and the size found, each text in its theme font; no widget per row.
class CategoryCellView : public app::CustomHighlineRowView {
    Q_OBJECT
public:
    static const char* const identifier;  // "categoryCell"
    static constexpr int kBoxMargin = 6;
    static constexpr int kPictureSide = 40;

    explicit CategoryCellView(QObject* parent = nullptr);

    void reloadStyle();
    static QRect checkRect(const QRect& cell);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    CellLook title_, description_, size_;
};

}  // namespace tabs
