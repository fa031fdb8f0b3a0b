#pragma once

#include "graphs/GraphView.h"
#include "stats/VolumeInfo.h"

namespace graphs {

// The disk graph: the main volume's use by kind of content. The volume's own background
// sizing fills the slices in over time; each draw shows them as they stand.
class DiskView : public GraphView {
    Q_OBJECT

public:
    // The main volume, shared with every other disk graph.
    explicit DiskView(QWidget* parent = nullptr);
    explicit DiskView(stats::VolumeInfoPtr volume, QWidget* parent = nullptr);

    // Wide enough for the legends at the graphs' font, high enough for picture and caption.
    QSize sizeHint() const override { return QSize(570, 120); }

    const stats::VolumeInfoPtr& volumeInfo() const { return volumeInfo_; }

    void drawDiskBarGraphInContext(GraphCanvas& context);
    void drawGraph(GraphCanvas& context) override { drawDiskBarGraphInContext(context); }

    static ColorPair colorsForFileType(stats::FileTypeName type);

    // The timer's tick: the volume's capacity and free space are read again before the draw,
    // so space freed by a clean shows without a restart.
    void redraw() override;

private:
    stats::VolumeInfoPtr volumeInfo_;
};

}  // namespace graphs
