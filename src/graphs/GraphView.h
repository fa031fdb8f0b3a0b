#pragma once

#include "graphs/GraphCanvas.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <string>

namespace graphs {

// The bar graphs' base view: a picture with a caption under it at the left, a bar split into
// coloured segments to its right, and a legend row under the bar. Subclasses read their
// statistics while they draw and call the operations below in this order: drawCategoryInfo,
// the whole bar with drawRoundedRect, then drawClipRect and drawLegendInfo per item.
//
// Coordinates are the widget's (origin top-left, in device-independent pixels); an offset
// moves the whole graph down.
class GraphView : public QWidget {
    Q_OBJECT

public:
    struct Constants {
        static constexpr qreal barHeight = 20;
        static constexpr qreal marginSize = 20;
        static constexpr qreal barChartCornerRadius = 4;
        static constexpr qreal barChartLegendSquareSize = 8;
        static constexpr qreal legendTextMargin = 5;
        static constexpr qreal barCategoryWidth = 100;
        static constexpr qreal barCategoryHeight = 100;
        static constexpr qreal barCategoryImageWidth = 60;
        static constexpr qreal barCategoryImageHeight = 60;
        static constexpr qreal barCategoryTextHeight = 20;
        static constexpr qreal diskBarOffset = 20;
        static constexpr qreal batteryBarOffset = 0;
        static constexpr qreal memoryBarOffset = 0;
        static constexpr qreal cpuBarOffset = 120;
    };

    // Outline and fill of a bar segment and of its legend square.
    struct ColorPair {
        QColor strokeColor;
        QColor fillColor;
    };

    // The theme's pair for an item: the colours "<prefix>_stroke_color" and "<prefix>_fill_color".
    static ColorPair themePair(const std::string& prefix);

    // The value text of an item whose share can't be drawn (not finite, or negative).
    static const QString kUnknownValue;

    explicit GraphView(QWidget* parent = nullptr);

    // Kept for the popover, which sets it; the drawing takes its colours from the theme.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color) { textColor_ = color; }

    void drawRoundedRect(GraphCanvas& context, const QRectF& rect, qreal radius, const QColor& borderColor,
                         const QColor& fillColor) const;
    QRectF barChartRectangle(qreal offset) const;
    QRectF barChartLegendRectangle(qreal offset) const;
    // The named picture (skipped when the bundle lacks it) and the caption under it.
    void drawCategoryInfo(GraphCanvas& context, qreal offset, const QString& image, const QString& text) const;
    // One segment of `percent` of the bar, from clipRect's x; moves clipRect to where the
    // next one starts. A share that is not finite or is negative draws nothing.
    void drawClipRect(GraphCanvas& context, const QRectF& barChartRect, QRectF& clipRect, double percent,
                      const ColorPair& colors) const;
    // Legend entry `index` of `legendCount`: square, name, and value under the name.
    void drawLegendInfo(GraphCanvas& context, const QRectF& barChartRect, int index, const QString& name,
                        const QString& text, int legendCount, const ColorPair& colors) const;

    // The whole graph, drawn through `context`; the paint event hands it a painter.
    virtual void drawGraph(GraphCanvas& context) = 0;

    // Asks for a new draw; the timers call it on their ticks.
    virtual void redraw();

    static bool isDrawableShare(double fraction);
    // `value` with `decimals` digits after a point, whatever the locale.
    static QString fixedText(double value, int decimals);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColor_;
};

}  // namespace graphs
