#pragma once

#include "engine/CheckState.h"

#include <QRect>
#include <Qt>

class QAbstractItemModel;
class QEvent;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace tabs {

// The tri-state tick box the category list and the file outline paint, and the one mapping
// between our tick states and Qt's.
class TickBox {
public:
    static constexpr int kSide = 18;

    // 1 <-> Checked, 0 <-> Unchecked, -1 <-> PartiallyChecked; anything else reads as Unchecked.
    static Qt::CheckState toQt(engine::CheckState state);
    static engine::CheckState fromQt(Qt::CheckState state);
    static engine::CheckState fromQt(int state) { return fromQt(static_cast<Qt::CheckState>(state)); }

    // A click moves a box off -> mixed -> on -> off; a mixed result becomes on, so a click
    // never leaves a box mixed: off and mixed tick, on unticks.
    static engine::CheckState stateAfterClick(engine::CheckState current);

    // Where the box sits in a cell: at the left edge, centred vertically.
    static QRect rectIn(const QRect& cell, int leftMargin);

    // A delegate's event on a cell whose box is at `box`: a left click released on the box,
    // or Space on the current row, asks the model for the state after the click (through
    // Qt::CheckStateRole). Presses on the box are taken too, so they don't select the row.
    // True when the event was the box's.
    static bool handleEvent(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& box);

    static void paint(QPainter* painter, const QStyleOptionViewItem& cell, const QRect& box, engine::CheckState state,
                      bool enabled);
};

}  // namespace tabs
