#pragma once

#include "graphs/GraphCanvas.h"

#include <optional>
#include <vector>

namespace graphs {

// Keeps every drawing call, with the clip in force at the time, instead of drawing.
class RecordingCanvas : public GraphCanvas {
public:
    enum class Kind { RoundedRect, Rect, Picture, Text };

    struct Op {
        Kind kind = Kind::Rect;
        QRectF rect;
        std::optional<QRectF> clip;  // none when nothing narrows the drawing
        qreal radius = 0;
        QColor stroke;
        QColor fill;
        QString picture;   // picture name
        QString text;      // as handed over
        QString shown;     // as it fits the rectangle
        QFont font;
        QColor color;
        Qt::Alignment alignment;

        // The part of the rectangle that the clip leaves visible.
        QRectF visible() const { return clip ? rect.intersected(*clip) : rect; }
    };

    void drawRoundedRect(const QRectF& rect, qreal radius, const QColor& stroke, const QColor& fill) override;
    void drawRect(const QRectF& rect, const QColor& stroke, const QColor& fill) override;
    void save() override;
    void clipRect(const QRectF& rect) override;
    void restore() override;
    void drawPicture(const QRectF& rect, const QString& name, const QIcon& picture) override;
    void drawText(const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment) override;

    const std::vector<Op>& ops() const { return ops_; }
    std::vector<Op> ops(Kind kind) const;
    // Calls of save() not yet restored.
    std::size_t depth() const { return saved_.size(); }

private:
    Op& record(Kind kind, const QRectF& rect);

    std::vector<Op> ops_;
    std::optional<QRectF> clip_;
    std::vector<std::optional<QRectF>> saved_;
};

}  // namespace graphs
