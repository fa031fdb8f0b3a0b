/*
 * Draws the battery graph from readings supplied by two replaceable functions, one that tests for
 * a battery and one that reads it. A draw first asks whether a battery is there, then takes one
 * reading and uses it for the picture, the bar and both legends, so all of them show the same
 * moment. The system source opens the battery anew for each call and keeps nothing open between
 * draws.
 */
#include "graphs/BatteryView.h"

#include "platform/Console.h"
#include "stats/BatteryInfo.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace graphs {

// The lambdas hold their own copy of the root, so they stay valid after this call returns.
BatteryView::Source BatteryView::Source::system(const std::string& root) {
    Source source;
    source.present = [root] {
        stats::Battery battery;
        if (battery.open(root) != stats::kIOReturnSuccess) return false;
        battery.close();
        return true;
    };
    source.read = [root]() -> std::optional<Reading> {
        stats::Battery battery;
        if (battery.open(root) != stats::kIOReturnSuccess) return std::nullopt;
        // All values are copied out before close(), so the reading doesn't depend on the open
        // battery.
        Reading reading;
        reading.isCharged = battery.isCharged();
        reading.isCharging = battery.isCharging();
        reading.charge = battery.charge();
        reading.currentCapacity = battery.currentCapacity();
        reading.maxCapacity = battery.maxCapactiy();
        reading.cycleCount = battery.cycleCount();
        reading.capacitiesKnown = battery.capacitiesKnown();
        reading.timeRemainingFormatted = battery.timeRemainingFormatted();
        battery.close();
        return reading;
    };
    return source;
}

BatteryView::BatteryView(QWidget* parent) : BatteryView(Source::system(), parent) {}

BatteryView::BatteryView(Source source, QWidget* parent) : GraphView(parent), source_(std::move(source)) {}

BatteryView::ColorPair BatteryView::colorsForBattery(const QString& type) {
    return themePair(type == QLatin1String("charged") ? "battery_charged" : "battery_empty");
}

// A charge of 59 gives 2.95, floored to 2, plus 1: picture 3. Exactly 100 would give 6 and is held
// at 5; a negative charge is held at 1.
int BatteryView::pictureNumber(double charge) {
    // NaN would pass through the clamp and has no valid conversion to int; infinities also become
    // 0 here, giving picture 1.
    if (!std::isfinite(charge)) charge = 0;
    return static_cast<int>(std::clamp(std::floor(charge / 20) + 1, 1.0, 5.0));
}

void BatteryView::drawGraph(GraphCanvas& context) {
    if (!source_.present()) return;
    drawBatteryBarGraphInContext(context);
}

void BatteryView::drawBatteryBarGraphInContext(GraphCanvas& context) {
    // This opens the battery a second time, so it can fail even though the check before it
    // succeeded; then a line is logged and nothing is drawn.
    std::optional<Reading> reading = source_.read();
    if (!reading) {
        platform::SystemLog::line("No Battery Service Found");
        return;
    }
    const qreal offset = Constants::batteryBarOffset;
    drawCategoryInfo(context, offset, QStringLiteral("Battery-%1").arg(pictureNumber(reading->charge)),
                     QString::fromStdString(reading->timeRemainingFormatted));

    const QRectF bar = barChartRectangle(offset);
    const ColorPair empty = colorsForBattery(QStringLiteral("empty"));
    const ColorPair charged = colorsForBattery(QStringLiteral("charged"));
    drawRoundedRect(context, bar, Constants::barChartCornerRadius, empty.strokeColor, empty.fillColor);

    QRectF clip = bar;
    // The charge is a percentage and the segment takes a fraction: 80 becomes 0.8.
    drawClipRect(context, bar, clip, reading->charge / 100, charged);

    // Charged is tested first, so it wins when the reading reports both charged and charging.
    const QString state = reading->isCharged    ? QStringLiteral("Charged Completed")
                          : reading->isCharging ? QStringLiteral("Charging")
                                                : QStringLiteral("Not Charging");
    drawLegendInfo(context, bar, 0, state, QStringLiteral("Charge Cycles: %1").arg(reading->cycleCount), 2, charged);
    // Without known capacities the legend keeps its place and shows the unknown mark, not the
    // numbers in the reading.
    if (reading->capacitiesKnown) {
        drawLegendInfo(context, bar, 1, QStringLiteral("Current Capacity: %1 mAh ").arg(reading->currentCapacity),
                       QStringLiteral("Max Capacity: %1 mAh").arg(reading->maxCapacity), 2, empty);
    } else {
        drawLegendInfo(context, bar, 1, QStringLiteral("Current Capacity: ") + kUnknownValue,
                       QStringLiteral("Max Capacity: ") + kUnknownValue, 2, empty);
    }
}

}  // namespace graphs
