/*
 * Measures and shortens single lines of text through Qt's font metrics; a negative width counts as
 * 0 when shortening.
 */
#include "graphs/GraphCanvas.h"

#include <QFontMetricsF>

namespace graphs {

QSizeF GraphCanvas::measureText(const QString& text, const QFont& font) const {
    QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QString GraphCanvas::elided(const QString& text, const QFont& font, qreal width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(width, 0));
}

}  // namespace graphs
