/*
 * Draws a volume's use as a bar of coloured slices with a legend entry for each. A timer tick
 * enters through redraw, which refreshes the volume's figures and then asks for a paint; the paint
 * reaches drawDiskBarGraphInContext, which reads the volume again and draws caption, empty bar and
 * slices in that order. The volume pointer may be null, and each use here checks it.
 */
#include "graphs/DiskView.h"

#include "platform/ByteCountFormatter.h"

#include <utility>

namespace graphs {

namespace {

QString byteText(std::int64_t bytes) { return QString::fromStdString(platform::ByteCountFormatter::format(bytes)); }

// The word completes a theme prefix: "apps" becomes "disk_apps", which themePair looks up as
// "disk_apps_stroke_color" and "disk_apps_fill_color".
GraphView::ColorPair pair(const char* word) { return GraphView::themePair(std::string("disk_") + word); }

}  // namespace

DiskView::DiskView(QWidget* parent) : DiskView(stats::VolumeInfo::getMainVolume(), parent) {}

DiskView::DiskView(stats::VolumeInfoPtr volume, QWidget* parent)
    : GraphView(parent), volumeInfo_(std::move(volume)) {}

void DiskView::redraw() {
    // Without a volume there is nothing to refresh, but the draw is still requested.
    if (volumeInfo_) volumeInfo_->refreshSpace();
    GraphView::redraw();
}

DiskView::ColorPair DiskView::colorsForFileType(stats::FileTypeName type) {
    using stats::FileTypeName;
    switch (type) {
    case FileTypeName::Apps:
        return pair("apps");
    case FileTypeName::IOS:
    case FileTypeName::iCloud:
    case FileTypeName::iTunes:
        return pair("backup");
    case FileTypeName::Document:
        return pair("document");
    case FileTypeName::Available:
        return pair("available");
    case FileTypeName::Music:
    case FileTypeName::Movie:
    case FileTypeName::Picture:
    case FileTypeName::Mail:
    case FileTypeName::Other:
    case FileTypeName::Calculating:
        break;
    }
    // Reached by the kinds that break above and by a value outside the enumeration, so the
    // function returns a pair for any input.
    return pair("other");
}

void DiskView::drawDiskBarGraphInContext(GraphCanvas& context) {
    const qreal offset = Constants::diskBarOffset;
    const std::int64_t capacity = volumeInfo_ ? volumeInfo_->capacity : 0;
    drawCategoryInfo(context, offset, QStringLiteral("Disk"), byteText(capacity));

    // The whole bar goes down first in the "available" colours; slices paint over it, and whatever
    // they leave uncovered keeps looking like free space.
    const QRectF bar = barChartRectangle(offset);
    const ColorPair base = pair("available");
    drawRoundedRect(context, bar, Constants::barChartCornerRadius, base.strokeColor, base.fillColor);

    // With no volume or no distribution, the caption and the empty bar already drawn are the whole
    // graph.
    if (!volumeInfo_) return;
    std::optional<std::vector<stats::FileType>> slices = volumeInfo_->getDistribution();
    if (!slices) return;

    // A running position, separate from bar: drawClipRect moves it past each segment, so the
    // slices must be drawn in order, while bar stays fixed for the legend.
    QRectF clip = bar;
    const int count = static_cast<int>(slices->size());
    for (int i = 0; i < count; ++i) {
        const stats::FileType& slice = (*slices)[static_cast<std::size_t>(i)];
        const ColorPair colors = colorsForFileType(slice.name);
        // The size as the formatter writes it, also for a volume of capacity 0 or a slice that
        // came out negative (sizes adding up to more than the volume), whose segments are empty.
        const QString value = byteText(slice.bytes);
        drawClipRect(context, bar, clip, slice.percent, colors);
        drawLegendInfo(context, bar, i, QString::fromLatin1(stats::name(slice.name).data(),
                                                            static_cast<qsizetype>(stats::name(slice.name).size())),
                       value, count, colors);
    }
}

}  // namespace graphs
