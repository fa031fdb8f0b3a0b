#pragma once

#include "graphs/GraphView.h"
#include "stats/SystemInfo.h"

#include <functional>
#include <string>

namespace graphs {

// The processor graph: system, user, idle and nice shares of the processor's time.
class CPUView : public GraphView {
    Q_OBJECT

public:
    // Where the readings come from; system() reads the host.
    struct Source {
        std::function<stats::System::PowerLimit()> powerLimit;
        std::function<std::int64_t()> logicalCores;
        std::function<std::int64_t()> physicalCores;
        std::function<stats::System::CPULoad()> load;  // one reading per draw

        // The host's statistics below `root`. Each load reading is taken with a new System
        // value, so it gives the shares since the counters started.
        static Source system(const std::string& root = "/");
    };

    explicit CPUView(QWidget* parent = nullptr);
    explicit CPUView(Source source, QWidget* parent = nullptr);

    // Wide enough for the legends at the graphs' font, high enough for picture and caption.
    QSize sizeHint() const override { return QSize(480, 100); }

    // Read once, when the view is made.
    const stats::System::PowerLimit& cpuThermalStatus() const { return cpuThermalStatus_; }
    // "Cores: <logical>[<physical>]".
    const QString& cores() const { return cores_; }

    void drawCPUBarGraphInContext(GraphCanvas& context);
    void drawGraph(GraphCanvas& context) override { drawCPUBarGraphInContext(context); }

    // Exact, case-sensitive names; any other name gives the idle pair.
    static ColorPair colorsForCPU(const QString& type);

private:
    Source source_;
    stats::System::PowerLimit cpuThermalStatus_;
    QString cores_;
};

}  // namespace graphs
