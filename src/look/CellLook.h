#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;

namespace look {

// One text style of a painted cell, read from the theme once, not on every paint.
struct CellLook {
    QFont font;
    QColor color;

    static CellLook of(const char* key);
    // A theme colour, or `fallback` when the theme has no such entry.
    static QColor colorOr(const char* key, const QColor& fallback);

    // Draws one line of plain text in this style, elided to the rectangle.
    void draw(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align,
              Qt::TextElideMode elide = Qt::ElideRight) const;
};

}  // namespace look
