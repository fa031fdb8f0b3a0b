#pragma once

#include "graphs/GraphView.h"
#include "stats/SystemInfo.h"

#include <functional>
#include <string>

namespace graphs {

// The memory graph: wired, active, inactive, compressed and free memory against the
// installed memory.
class MemoryView : public GraphView {
    Q_OBJECT

public:
    struct Source {
        std::function<double()> physicalMemory;                // gigabytes, read once
        std::function<stats::System::MemoryUsage()> memoryUsage;  // one reading per draw

        static Source system(const std::string& root = "/");
    };

    explicit MemoryView(QWidget* parent = nullptr);
    explicit MemoryView(Source source, QWidget* parent = nullptr);

    // Wide enough for the legends at the graphs' font, high enough for picture and caption.
    QSize sizeHint() const override { return QSize(570, 100); }

    // Installed memory in gigabytes of 1073741824 bytes, read when the view is made.
    double physicalMemory() const { return physicalMemory_; }

    void drawMemoryBarGraphInContext(GraphCanvas& context);
    void drawGraph(GraphCanvas& context) override { drawMemoryBarGraphInContext(context); }

    // Exact, case-sensitive names; any other name gives the free pair.
    static ColorPair colorsForMemory(const QString& type);
    // Below 1 GB: whole megabytes of 1000 ("512MB"); else two decimals ("3.27GB").
    static QString memoryUnit(double gigabytes);
    // The caption: up to 15 significant digits, at least one after the point ("16.0GB").
    static QString physicalMemoryText(double gigabytes);

private:
    Source source_;
    double physicalMemory_;
};

}  // namespace graphs
