/*
 * Turns canvas calls into painter calls. Rectangles, plain and rounded, become paths that one
 * helper fills and outlines. Pen and brush, or pen and font, are set before each use, so nothing
 * has to be reset between shapes and texts; the clip lives on the painter's own save and restore
 * stack.
 */
#include "graphs/PainterCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace graphs {

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void PainterCanvas::fillAndStroke(const QPainterPath& path, const QColor& stroke, const QColor& fill) {
    QPen pen(stroke);
    pen.setWidthF(1.0);
    painter_.setPen(pen);
    painter_.setBrush(fill);
    painter_.drawPath(path);
}

void PainterCanvas::drawRoundedRect(const QRectF& rect, qreal radius, const QColor& stroke, const QColor& fill) {
    // Round the corners through their tangents, starting at the middle of one long edge, so
    // a radius larger than half a side still closes the outline.
    QPainterPath path;
    // A radius of 4 stays 4 in a bar 20 high, but is cut to 3 when the height is 6.
    const qreal r = std::max<qreal>(0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.moveTo(rect.center().x(), rect.top());
    // Angles run counter-clockwise from three o'clock, so a sweep of -90 goes clockwise. Each
    // arcTo also draws the straight side that leads to its start.
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.closeSubpath();
    fillAndStroke(path, stroke, fill);
}

void PainterCanvas::drawRect(const QRectF& rect, const QColor& stroke, const QColor& fill) {
    QPainterPath path;
    path.addRect(rect);
    fillAndStroke(path, stroke, fill);
}

void PainterCanvas::save() { painter_.save(); }

// Inside a clip already set, the rectangle is intersected with it, so nested clips can only shrink
// the visible part until restore brings the earlier one back.
void PainterCanvas::clipRect(const QRectF& rect) {
    // An empty rectangle must hide everything, not lift the clip.
    if (rect.isEmpty())
        painter_.setClipRect(QRectF(), Qt::ReplaceClip);
    else
        painter_.setClipRect(rect, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void PainterCanvas::restore() { painter_.restore(); }

void PainterCanvas::drawPicture(const QRectF& rect, const QString&, const QIcon& picture) {
    if (picture.isNull()) return;
    // Rounded outwards to whole units, because the icon is painted into an integer rectangle.
    picture.paint(&painter_, rect.toAlignedRect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

void PainterCanvas::drawText(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                             Qt::Alignment alignment) {
    painter_.setFont(font);
    painter_.setPen(color);
    painter_.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine, elided(text, font, rect.width()));
}

}  // namespace graphs
