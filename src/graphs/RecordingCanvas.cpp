/*
 * Appends one entry per drawing call to a list, in call order, and tracks the clip itself since no
 * painter does. Saving, clipping and restoring add no entry; they change the clip that later
 * entries carry.
 */
#include "graphs/RecordingCanvas.h"

namespace graphs {

RecordingCanvas::Op& RecordingCanvas::record(Kind kind, const QRectF& rect) {
    // The returned reference points into the vector, so it holds only until the next entry is
    // added.
    Op& op = ops_.emplace_back();
    op.kind = kind;
    op.rect = rect;
    op.clip = clip_;
    return op;
}

void RecordingCanvas::drawRoundedRect(const QRectF& rect, qreal radius, const QColor& stroke, const QColor& fill) {
    Op& op = record(Kind::RoundedRect, rect);
    op.radius = radius;
    op.stroke = stroke;
    op.fill = fill;
}

void RecordingCanvas::drawRect(const QRectF& rect, const QColor& stroke, const QColor& fill) {
    Op& op = record(Kind::Rect, rect);
    op.stroke = stroke;
    op.fill = fill;
}

void RecordingCanvas::save() { saved_.push_back(clip_); }

void RecordingCanvas::clipRect(const QRectF& rect) {
    if (!clip_) {
        clip_ = rect;
        return;
    }
    // intersected() of disjoint rectangles is a null rectangle; keep the place of an empty one.
    QRectF narrowed = clip_->intersected(rect);
    // With a clip from x 120 to 227, a rectangle starting at 300 leaves a clip at 300 with width
    // 0.
    clip_ = narrowed.isEmpty() ? QRectF(rect.topLeft(), QSizeF(0, 0)) : narrowed;
}

void RecordingCanvas::restore() {
    // A restore without a matching save is ignored and leaves the clip as it is.
    if (saved_.empty()) return;
    clip_ = saved_.back();
    saved_.pop_back();
}

void RecordingCanvas::drawPicture(const QRectF& rect, const QString& name, const QIcon&) {
    record(Kind::Picture, rect).picture = name;
}

void RecordingCanvas::drawText(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                               Qt::Alignment alignment) {
    Op& op = record(Kind::Text, rect);
    op.text = text;
    // Shortened by the same function as in the painter version, so a test sees the text that would
    // be drawn.
    op.shown = elided(text, font, rect.width());
    op.font = font;
    op.color = color;
    op.alignment = alignment;
}

std::vector<RecordingCanvas::Op> RecordingCanvas::ops(Kind kind) const {
    std::vector<Op> chosen;
    for (const Op& op : ops_)
        if (op.kind == kind) chosen.push_back(op);
    return chosen;
}

}  // namespace graphs
