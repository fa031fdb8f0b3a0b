#pragma once

#include "ui/CustomHighlineRowView.h"

namespace tabs {

// Base of the painted rows with a tick box: a fixed row height, the box at the left of one
// column, and clicks (or Space) on it asking the model for the state after the click.
class TickCellView : public ui::CustomHighlineRowView {
    Q_OBJECT
public:
    TickCellView(const char* identifier, int rowHeight, int boxMargin, int boxColumn, QObject* parent);

    // Where the box of a cell at `cell` is (in the box's column).
    QRect checkRect(const QRect& cell) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int rowHeight_;
    int boxMargin_;
    int boxColumn_;
};

}  // namespace tabs
