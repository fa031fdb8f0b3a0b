#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace ui {

// Base of the list delegates: a selected row is filled with the colour chosen for its
// table (white until one is set), an unselected row is left transparent; subclasses paint
// their cell on top through paintCell.
class CustomHighlineRowView : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CustomHighlineRowView(QObject* parent = nullptr);

    QColor tableSelectColor() const { return tableSelectColor_; }
    void setTableSelectColor(const QColor& color) { tableSelectColor_ = color; }

    // The row's background: the select colour when selected, nothing otherwise.
    void drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The cell's content; the base draws the item as the style does, without its selection.
    virtual void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QColor tableSelectColor_ = Qt::white;
};

}  // namespace ui
