/*
 * Draws five kinds of memory as shares of the installed memory. The figures come through the
 * functions in Source, so another source can replace the system's: the installed size is read in
 * the constructor and kept, the usage is read at each draw. Each size is divided by the kept
 * figure, and the resulting share decides both the segment's width and whether the legend shows a
 * size or the unknown mark.
 */
#include "graphs/MemoryView.h"


#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace graphs {

MemoryView::Source MemoryView::Source::system(const std::string& root) {
    Source source;
    // The root is captured by value, since these functions run after system has returned.
    source.physicalMemory = [root] { return stats::System::physicalMemory(stats::System::Unit::Gigabyte, root); };
    source.memoryUsage = [root] { return stats::System::memoryUsage(root); };
    return source;
}

MemoryView::MemoryView(QWidget* parent) : MemoryView(Source::system(), parent) {}

// source_ is declared before physicalMemory_ and so is initialised first; the size must be read
// through source_, as the parameter has been moved from by then. An empty physicalMemory function
// would throw here.
MemoryView::MemoryView(Source source, QWidget* parent)
    : GraphView(parent), source_(std::move(source)), physicalMemory_(source_.physicalMemory()) {}

MemoryView::ColorPair MemoryView::colorsForMemory(const QString& type) {
    const char* word = "free";
    if (type == QLatin1String("Wired"))
        word = "wired";
    else if (type == QLatin1String("Active"))
        word = "active";
    else if (type == QLatin1String("Inactive"))
        word = "inactive";
    else if (type == QLatin1String("Compressed"))
        word = "compressed";
    return themePair(std::string("memory_") + word);
}

QString MemoryView::memoryUnit(double gigabytes) {
    if (!std::isfinite(gigabytes)) return kUnknownValue;
    // Truncating keeps 0.9996 at 999MB instead of 1000MB. Adding 0.0 turns a negative zero into
    // plain zero, so the text can't become -0MB.
    if (gigabytes < 1) return fixedText(std::trunc(gigabytes * 1000) + 0.0, 0) + QStringLiteral("MB");
    return fixedText(gigabytes, 2) + QStringLiteral("GB");
}

QString MemoryView::physicalMemoryText(double gigabytes) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, gigabytes, std::chars_format::general, 15);
    QString text = result.ec == std::errc() ? QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer))
                                            : kUnknownValue;
    // 16 is written without a point and becomes 16.0, while 15.5 has one already; 1e+15 and inf
    // would be spoiled by the suffix.
    if (std::isfinite(gigabytes) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text + QStringLiteral("GB");
}

void MemoryView::drawMemoryBarGraphInContext(GraphCanvas& context) {
    const stats::System::MemoryUsage usage = source_.memoryUsage();
    const qreal offset = Constants::memoryBarOffset;
    drawCategoryInfo(context, offset, QStringLiteral("Memory"), physicalMemoryText(physicalMemory_));

    const QRectF bar = barChartRectangle(offset);
    const ColorPair base = colorsForMemory(QStringLiteral("Free"));
    drawRoundedRect(context, bar, Constants::barChartCornerRadius, base.strokeColor, base.fillColor);

    const std::array<std::pair<QString, double>, 5> items{{{QStringLiteral("Wired"), usage.wired},
                                                           {QStringLiteral("Active"), usage.active},
                                                           {QStringLiteral("Inactive"), usage.inactive},
                                                           {QStringLiteral("Compressed"), usage.compressed},
                                                           {QStringLiteral("Free"), usage.free}}};
    QRectF clip = bar;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& [name, size] = items[i];
        // With 4 of 16 GB the share is 0.25. An installed size of 0 gives infinity or NaN, which
        // shows as the unknown mark beside an empty segment.
        const double fraction = size / physicalMemory_;
        const QString value = isDrawableShare(fraction) ? memoryUnit(size) : kUnknownValue;
        const ColorPair colors = colorsForMemory(name);
        drawClipRect(context, bar, clip, fraction, colors);
        drawLegendInfo(context, bar, static_cast<int>(i), name, value, static_cast<int>(items.size()), colors);
    }
}

}  // namespace graphs
