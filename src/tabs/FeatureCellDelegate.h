#pragma once

#include "look/CellLook.h"

#include <QStyledItemDelegate>

namespace tabs {

// Paints a "featureCell": the feature's picture and its description in "module_feature_font",
// as plain text, 80 points high.
class FeatureCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("featureCell"); }

    explicit FeatureCellDelegate(QObject* parent = nullptr);

    // Reads the theme record again (when the rows are set).
    void restyle();
    const QFont& font() const { return look_.font; }
    const QColor& textColor() const { return look_.color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    look::CellLook look_;
};

}  // namespace tabs
