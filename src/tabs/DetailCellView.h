#pragma once

#include "look/MyUI.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace tabs {

// Paints the outline's "detailCell" rows: box, icon and name in the first column, then the
// size, the date and the path, each in its theme font; no widget per row. Text is drawn as
// plain text, elided to its column.
class DetailCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const char* const identifier;  // "detailCell"
    static constexpr int kBoxMargin = 4;
    static constexpr int kIconSide = 28;

    explicit DetailCellView(QObject* parent = nullptr);

    // Reads the theme's table fonts and the selection colour again.
    void reloadStyle();
    QColor selectColor() const { return selectColor_; }

    // Where the box of a first-column cell at `cell` is.
    static QRect checkRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Look {
        QFont font;
        QColor color;
    };
    static Look lookOf(const char* key);

    Look title_, size_, path_, date_;
    QColor selectColor_;
};

}  // namespace tabs
