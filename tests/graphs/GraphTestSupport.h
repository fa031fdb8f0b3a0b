#pragma once

#include "graphs/GraphView.h"
#include "graphs/RecordingCanvas.h"
#include "look/UIInfo.h"

#include <QFontMetricsF>
#include <QStringList>
#include <string>
#include <vector>

namespace graphstest {

using graphs::GraphView;
using graphs::RecordingCanvas;
using Kind = RecordingCanvas::Kind;

// The whole bar: the one rounded rectangle drawn without a clip.
inline std::vector<RecordingCanvas::Op> bases(const RecordingCanvas& canvas) {
    std::vector<RecordingCanvas::Op> found;
    for (const auto& op : canvas.ops(Kind::RoundedRect))
        if (!op.clip) found.push_back(op);
    return found;
}

// The segments: rounded rectangles drawn through a clip, in drawing order.
inline std::vector<RecordingCanvas::Op> segments(const RecordingCanvas& canvas) {
    std::vector<RecordingCanvas::Op> found;
    for (const auto& op : canvas.ops(Kind::RoundedRect))
        if (op.clip) found.push_back(op);
    return found;
}

inline std::vector<RecordingCanvas::Op> squares(const RecordingCanvas& canvas) { return canvas.ops(Kind::Rect); }

inline std::vector<RecordingCanvas::Op> texts(const RecordingCanvas& canvas) { return canvas.ops(Kind::Text); }

// The texts drawn, in order: the caption, then name and value of each legend entry.
inline QStringList textsDrawn(const RecordingCanvas& canvas) {
    QStringList all;
    for (const auto& op : texts(canvas)) all << op.text;
    return all;
}

inline std::vector<qreal> segmentWidths(const RecordingCanvas& canvas) {
    std::vector<qreal> widths;
    for (const auto& op : segments(canvas)) widths.push_back(op.clip->width());
    return widths;
}

inline bool samePair(const RecordingCanvas::Op& op, const GraphView::ColorPair& pair) {
    return op.stroke == pair.strokeColor && op.fill == pair.fillColor;
}

inline qreal lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

// The theme's stroke and fill colours of one graph's item, e.g. ("cpu", "idle").
inline GraphView::ColorPair themePair(const std::string& graph, const std::string& item) {
    return {look::UIInfo::nsColor(graph + "_" + item + "_stroke_color"),
            look::UIInfo::nsColor(graph + "_" + item + "_fill_color")};
}

// Draws a view at the 400 x 100 size of the layout examples into a recording canvas.
template <typename View>
RecordingCanvas draw(View& view) {
    view.resize(400, 100);
    RecordingCanvas canvas;
    view.drawGraph(canvas);
    return canvas;
}

}  // namespace graphstest
