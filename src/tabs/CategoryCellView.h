#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace tabs {

// Paints the category list's "categoryCell" rows: box, picture, title over description,
// and the size found, each text in its theme font; no widget per row.
class CategoryCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const char* const identifier;  // "categoryCell"
    static constexpr int kBoxMargin = 6;
    static constexpr int kPictureSide = 40;

    explicit CategoryCellView(QObject* parent = nullptr);

    void reloadStyle();
    QColor selectColor() const { return selectColor_; }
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

    Look title_, description_, size_;
    QColor selectColor_;
};

}  // namespace tabs
