#pragma once

#include "graphs/GraphView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace graphs {

// The battery graph: the charge as one segment, the charging state and cycle count, the
// current and full-charge capacity, and the time remaining. Draws nothing without a battery.
class BatteryView : public GraphView {
    Q_OBJECT

public:
    // One battery reading, taken between an open and a close of the reader.
    struct Reading {
        bool isCharged = false;
        bool isCharging = false;
        double charge = 0;  // percent
        std::int64_t currentCapacity = 0;
        std::int64_t maxCapacity = 0;
        std::int64_t cycleCount = 0;
        bool capacitiesKnown = true;  // false: the legend shows no mAh figures
        std::string timeRemainingFormatted;
    };

    struct Source {
        // Whether a battery can be opened (checked before each draw).
        std::function<bool()> present;
        // A fresh reading; none when the battery can't be opened.
        std::function<std::optional<Reading>()> read;

        // The first battery below `root`.
        static Source system(const std::string& root = "/");
    };

    explicit BatteryView(QWidget* parent = nullptr);
    explicit BatteryView(Source source, QWidget* parent = nullptr);

    // Whether the source has a battery to draw.
    bool hasBattery() const { return source_.present && source_.present(); }

    // Wide enough for the legends at the graphs' font, high enough for picture and caption.
    QSize sizeHint() const override { return QSize(500, 100); }

    // Checks for a battery, then draws the graph.
    void drawGraph(GraphCanvas& context) override;
    void drawBatteryBarGraphInContext(GraphCanvas& context);

    // "charged" (exactly) gives the charged pair; anything else the empty pair.
    static ColorPair colorsForBattery(const QString& type);
    // The picture "Battery-<n>", n from 1 to 5: a fifth of the charge each, a charge above
    // 100 counting as full and one that is no number as empty.
    static int pictureNumber(double charge);

private:
    Source source_;
};

}  // namespace graphs
