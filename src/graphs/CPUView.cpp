/*
 * Draws the processor's load as one bar with four coloured segments and a legend entry for each.
 * The power limit and core counts are read once in the constructor, while the load is read again
 * at each draw. The bar is first filled with the idle colours, then the segments are laid over it
 * in the order of the item table.
 */
#include "graphs/CPUView.h"


#include <array>
#include <utility>

namespace graphs {

CPUView::Source CPUView::Source::system(const std::string& root) {
    Source source;
    source.powerLimit = [root] { return stats::System::CPUPowerLimit(root); };
    source.logicalCores = [root] { return stats::System::logicalCores(root); };
    source.physicalCores = [root] { return stats::System::physicalCores(root); };
    // A new System for each call means no earlier sample is carried from one draw to the next.
    source.load = [root] {
        stats::System system;
        return system.usageCPU(root);
    };
    return source;
}

CPUView::CPUView(QWidget* parent) : CPUView(Source::system(), parent) {}

// The later members call source_, not the moved-from parameter, so source_ must stay declared
// before them. With 8 logical and 4 physical cores the text is "Cores: 8[4]".
CPUView::CPUView(Source source, QWidget* parent)
    : GraphView(parent),
      source_(std::move(source)),
      cpuThermalStatus_(source_.powerLimit()),
      cores_(QStringLiteral("Cores: %1[%2]").arg(source_.logicalCores()).arg(source_.physicalCores())) {}

// "Idle" and "Free" have no branch of their own and fall through to the idle pair.
CPUView::ColorPair CPUView::colorsForCPU(const QString& type) {
    const char* word = "idle";
    if (type == QLatin1String("System"))
        word = "system";
    else if (type == QLatin1String("User"))
        word = "user";
    else if (type == QLatin1String("Nice"))
        word = "nice";
    return themePair(std::string("cpu_") + word);
}

void CPUView::drawCPUBarGraphInContext(GraphCanvas& context) {
    const stats::System::CPULoad load = source_.load();
    const qreal offset = Constants::memoryBarOffset;
    drawCategoryInfo(context, offset, QStringLiteral("CPU"),
                     QString::number(cpuThermalStatus_.processorCount) + QStringLiteral(" Cores"));

    const QRectF bar = barChartRectangle(offset);
    const ColorPair base = colorsForCPU(QStringLiteral("Free"));
    drawRoundedRect(context, bar, Constants::barChartCornerRadius, base.strokeColor, base.fillColor);

    // The position in this table sets both the drawing order and the legend index.
    const std::array<std::pair<QString, double>, 4> items{{{QStringLiteral("System"), load.system},
                                                           {QStringLiteral("User"), load.user},
                                                           {QStringLiteral("Idle"), load.idle},
                                                           {QStringLiteral("Nice"), load.nice}}};
    // Declared outside the loop so that all four segment calls work with the same rectangle.
    QRectF clip = bar;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& [name, percent] = items[i];
        const double fraction = percent / 100;
        // The share is tested as a fraction but printed as a percentage: 12.5 is tested as 0.125
        // and shown with one decimal. A share that fails the test gets the unknown mark.
        const QString value = isDrawableShare(fraction) ? fixedText(percent, 1) + QStringLiteral("%") : kUnknownValue;
        const ColorPair colors = colorsForCPU(name);
        drawClipRect(context, bar, clip, fraction, colors);
        drawLegendInfo(context, bar, static_cast<int>(i), name, value, static_cast<int>(items.size()), colors);
    }
}

}  // namespace graphs
