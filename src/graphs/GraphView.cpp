/*
 * Lays out and draws the parts that the bar graphs are built from, and turns a paint event into a
 * call of the subclass's drawGraph. The bar stretches with the widget's width, while picture and
 * caption keep their size. Segments are placed by a clip rectangle that the caller holds and
 * drawClipRect moves along; legend entries are placed by index alone. All drawing goes through a
 * GraphCanvas, so the same layout serves a painter or a recorder.
 */
#include "graphs/GraphView.h"

#include "graphs/PainterCanvas.h"
#include "look/NSFontExt.h"
#include "look/NamedImage.h"
#include "look/UIInfo.h"

#include <QPainter>
#include <charconv>
#include <cmath>

namespace graphs {

const QString GraphView::kUnknownValue = QStringLiteral("--");

namespace {

QColor captionColor() { return look::UIInfo::textColor(look::UIInfo::nsMyUI("dashboard_graphic_font")); }

}  // namespace

GraphView::GraphView(QWidget* parent) : QWidget(parent), textColor_(Qt::black) {}

GraphView::ColorPair GraphView::themePair(const std::string& prefix) {
    return {look::UIInfo::nsColor(prefix + "_stroke_color"), look::UIInfo::nsColor(prefix + "_fill_color")};
}

// NaN and infinity, as from a division by zero, fail here. A share above 1 passes; its segment
// still ends with the bar, since just the bar's own shape is painted.
bool GraphView::isDrawableShare(double fraction) { return std::isfinite(fraction) && fraction >= 0; }

void GraphView::drawRoundedRect(GraphCanvas& context, const QRectF& rect, qreal radius, const QColor& borderColor,
                                const QColor& fillColor) const {
    context.drawRoundedRect(rect, radius, borderColor, fillColor);
}

QRectF GraphView::barChartRectangle(qreal offset) const {
    const qreal x = Constants::marginSize + Constants::barCategoryWidth;
    const qreal y = Constants::marginSize + offset;
    // A widget 570 wide gives a bar from x 120 with a width of 570 - 40 - 100 = 430.
    const qreal w = width() - 2 * Constants::marginSize - Constants::barCategoryWidth;
    return QRectF(x, y, w, Constants::barHeight);
}

QRectF GraphView::barChartLegendRectangle(qreal offset) const {
    QRectF bar = barChartRectangle(offset);
    return bar.translated(0, bar.height() + Constants::marginSize);
}

void GraphView::drawCategoryInfo(GraphCanvas& context, qreal offset, const QString& image,
                                 const QString& text) const {
    const QColor color = captionColor();
    // The picture starts at the offset itself and the bar marginSize lower, which centres both on
    // the same height, 30 under the offset.
    const QRectF pictureRect(Constants::marginSize, offset, Constants::barCategoryImageWidth,
                             Constants::barCategoryImageHeight);
    QIcon picture = look::NamedImage::icon(image.toStdString());
    if (!picture.isNull()) context.drawPicture(pictureRect, image, picture);

    const QRectF captionRect(Constants::marginSize, offset + Constants::barCategoryImageHeight,
                             Constants::barCategoryImageWidth, Constants::barCategoryTextHeight);
    context.drawText(captionRect, text, look::NSFontExt::barChartLegendSizeTextFont(), color,
                     Qt::AlignHCenter | Qt::AlignTop);
}

void GraphView::drawClipRect(GraphCanvas& context, const QRectF& barChartRect, QRectF& clipRect, double percent,
                             const ColorPair& colors) const {
    // Widths are floored one by one, so the segments may fall short of the bar's end by up
    // to a pixel each; the base colour shows there.
    const double share = isDrawableShare(percent) ? percent : 0.0;
    // An undrawable share gives width 0, so the clip does not move on below and the next segment
    // starts at the same place.
    clipRect.setWidth(std::floor(barChartRect.width() * share));
    // The whole rounded bar is painted under the clip, so round corners appear just at the bar's
    // ends and the joints between segments stay straight.
    context.save();
    context.clipRect(clipRect);
    drawRoundedRect(context, barChartRect, Constants::barChartCornerRadius, colors.strokeColor, colors.fillColor);
    context.restore();
    clipRect.moveLeft(clipRect.x() + clipRect.width());
}

void GraphView::drawLegendInfo(GraphCanvas& context, const QRectF& barChartRect, int index, const QString& name,
                               const QString& text, int legendCount, const ColorPair& colors) const {
    if (legendCount <= 0) return;
    // Five entries on a bar 430 wide get columns of 86, with 86 - 8 - 10 = 68 left for the text;
    // entry 2 starts 172 from the bar's left edge.
    const qreal columnWidth = barChartRect.width() / legendCount;
    const qreal side = Constants::barChartLegendSquareSize;
    // The square's lower edge lies marginSize under the bar's lower edge.
    const QRectF square(barChartRect.x() + std::floor(columnWidth * index),
                        barChartRect.bottom() + Constants::marginSize - side, side, side);
    context.drawRect(square, colors.strokeColor, colors.fillColor);

    const QColor color = captionColor();
    const QFont nameFont = look::NSFontExt::barChartLegendNameFont();
    const qreal nameHeight = context.measureText(name, nameFont).height();
    // The name sits on the square's lower edge; the value hangs below it.
    const QRectF nameRect(square.right() + Constants::legendTextMargin, square.bottom() - nameHeight,
                          columnWidth - side - 2 * Constants::legendTextMargin, nameHeight);
    context.drawText(nameRect, name, nameFont, color, Qt::AlignLeft | Qt::AlignTop);

    const QFont valueFont = look::NSFontExt::barChartLegendSizeTextFont();
    const qreal valueHeight = context.measureText(text, valueFont).height();
    context.drawText(nameRect.translated(0, valueHeight), text, valueFont, color, Qt::AlignLeft | Qt::AlignTop);
}

QString GraphView::fixedText(double value, int decimals) {
    // The largest double has 309 digits before the point, so sign, point and up to 89 decimals
    // fit; a result that is too long gives kUnknownValue. Infinity and NaN come out as words, so
    // callers must screen them first.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return kUnknownValue;
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// Schedules a paint event instead of drawing at once; several calls before it arrives are merged
// into one.
void GraphView::redraw() { update(); }

void GraphView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The painter must outlive the canvas, which keeps a reference to it.
    QPainter painter(this);
    PainterCanvas canvas(painter);
    drawGraph(canvas);
}

}  // namespace graphs
