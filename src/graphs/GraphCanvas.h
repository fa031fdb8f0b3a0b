#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace graphs {

// What the graphs draw with, in the view's own coordinates (origin top-left). The painter
// version draws; the recording version keeps every call so tests can check the layout.
class GraphCanvas {
public:
    virtual ~GraphCanvas() = default;

    // Filled, then outlined with a line of width 1.
    virtual void drawRoundedRect(const QRectF& rect, qreal radius, const QColor& stroke, const QColor& fill) = 0;
    virtual void drawRect(const QRectF& rect, const QColor& stroke, const QColor& fill) = 0;

    virtual void save() = 0;
    // Narrows the clip to the rectangle until the matching restore.
    virtual void clipRect(const QRectF& rect) = 0;
    virtual void restore() = 0;

    // The picture scaled into the rectangle.
    virtual void drawPicture(const QRectF& rect, const QString& name, const QIcon& picture) = 0;
    // One line in the rectangle, cut at the tail with "…" when it is too wide.
    virtual void drawText(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                          Qt::Alignment alignment) = 0;

    // Size of one line of text.
    virtual QSizeF measureText(const QString& text, const QFont& font) const;

    // The text as drawText shows it in a rectangle of that width.
    static QString elided(const QString& text, const QFont& font, qreal width);
};

}  // namespace graphs
