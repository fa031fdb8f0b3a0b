/*
 * Declares the canvas that forwards drawing calls to a painter supplied by its creator; the
 * measuring of text is inherited.
 */
#pragma once

#include "graphs/GraphCanvas.h"

class QPainter;

namespace graphs {

// Draws with a QPainter (a widget's paint event, or an image).
class PainterCanvas : public GraphCanvas {
public:
    // Switches on smoothing hints, which stay set on the painter afterwards.
    explicit PainterCanvas(QPainter& painter);

    void drawRoundedRect(const QRectF& rect, qreal radius, const QColor& stroke, const QColor& fill) override;
    void drawRect(const QRectF& rect, const QColor& stroke, const QColor& fill) override;
    void save() override;
    void clipRect(const QRectF& rect) override;
    void restore() override;
    void drawPicture(const QRectF& rect, const QString& name, const QIcon& picture) override;
    void drawText(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment) override;

private:
    void fillAndStroke(const class QPainterPath& path, const QColor& stroke, const QColor& fill);

    // Not owned: the painter must stay alive and active while the canvas draws.
    QPainter& painter_;
};

}  // namespace graphs
