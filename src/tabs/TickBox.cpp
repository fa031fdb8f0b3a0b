/*
 * Draws a tick box in an item view's cell and turns clicks and keys on it into model changes.
 * handleEvent() reads the state from the model, steps it and writes it back, while paint() only
 * draws the state it is given. The engine's states are numbers: 1 is on, -1 partly on and 0 off,
 * and toQt() and fromQt() translate them at the model's edge.
 */
#include "tabs/TickBox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace tabs {

Qt::CheckState TickBox::toQt(engine::CheckState state) {
    switch (state) {
        case 1:
            return Qt::Checked;
        case -1:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

engine::CheckState TickBox::fromQt(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return -1;
        default:
            return 0;
    }
}

// Off (0) steps to -1, which becomes 1; partly on (-1) steps to 1; on (1) steps to 0. A click
// therefore never leaves a box partly on.
engine::CheckState TickBox::stateAfterClick(engine::CheckState current) {
    engine::CheckState next = current == 0 ? -1 : current == -1 ? 1 : 0;
    return next == -1 ? 1 : next;
}

// Centred by whole-number division: in a taller cell, an odd spare pixel ends up below the box.
QRect TickBox::rectIn(const QRect& cell, int leftMargin) {
    return QRect(cell.left() + leftMargin, cell.top() + (cell.height() - kSide) / 2, kSide, kSide);
}

bool TickBox::handleEvent(QEvent* event, QAbstractItemModel* model, const QModelIndex& index, const QRect& box) {
    // A false result means the event was not used here.
    if (!model || !(model->flags(index) & Qt::ItemIsUserCheckable)) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press in the box is claimed but changes nothing; the state changes on release, so
            // one click steps it once.
            return mouse->button() == Qt::LeftButton && box.contains(mouse->position().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !box.contains(mouse->position().toPoint())) return false;
            break;
        }
        case QEvent::KeyPress: {
            int key = static_cast<QKeyEvent*>(event)->key();
            // Keys act on the whole item, so the box's position does not matter.
            if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
            break;
        }
        default:
            return false;
    }
    const engine::CheckState now = fromQt(model->data(index, Qt::CheckStateRole).toInt());
    model->setData(index, toQt(stateAfterClick(now)), Qt::CheckStateRole);
    // Reported as handled whether or not the model accepted the new state.
    return true;
}

void TickBox::paint(QPainter* painter, const QStyleOptionViewItem& cell, const QRect& box, engine::CheckState state,
                    bool enabled) {
    QStyleOptionViewItem opt(cell);
    opt.rect = box;
    // The copied cell option may carry its own check, enabled and focus flags; they are cleared so
    // that exactly one check flag is set below and the box gets no focus mark.
    opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_Enabled |
                   QStyle::State_HasFocus);
    opt.state |= state == 1 ? QStyle::State_On : state == -1 ? QStyle::State_NoChange : QStyle::State_Off;
    if (enabled) opt.state |= QStyle::State_Enabled;
    // An option without a widget is drawn in the application's style.
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, painter, cell.widget);
}

}  // namespace tabs
