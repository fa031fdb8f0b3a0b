#pragma once

#include <QColor>
#include <QFont>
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
    const QFont& font() const { return font_; }
    const QColor& textColor() const { return color_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont font_;
    QColor color_;
};

}  // namespace tabs
