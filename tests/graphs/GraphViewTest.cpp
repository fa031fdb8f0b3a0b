/*
 * Tests the drawing parts that GraphView offers to its graphs: picture and caption, bar, clipped
 * segments, legend entries, number texts and theme colours. SampleGraph puts these parts together
 * with shares and texts set by the test, and Drawn records one drawing of it for the checks. Most
 * expectations are worked out for a 400 x 100 view, where the bar is 260 wide, from x = 120 to
 * 380. The size and the public fields must be set before Drawn is constructed, because the drawing
 * happens in its constructor.
 */
#include "GraphTestSupport.h"
#include "look/NSFontExt.h"
#include "look/UIInfo.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace graphstest;

namespace {

// A graph of the base view's parts with shares and texts of the test's choosing.
class SampleGraph : public GraphView {
public:
    // Moves the whole graph down; the layout test uses 0 and 20.
    qreal offset = 0;
    QString picture = "CPU";
    // Fractions of the bar's width, one for each segment and legend entry. They need not add up to
    // 1 and may be invalid on purpose.
    std::vector<double> shares;
    QStringList names;
    QStringList values;
    ColorPair base{Qt::darkGray, Qt::lightGray};

    // Gives each index its own pair, so a segment drawn in a neighbour's colours is noticed. Works
    // up to index 25, as a colour component ends at 255.
    static ColorPair pairOf(int i) { return {QColor(10 * i, 0, 0), QColor(0, 10 * i, 0)}; }

    void drawGraph(graphs::GraphCanvas& context) override {
        drawCategoryInfo(context, offset, picture, "Caption");
        const QRectF bar = barChartRectangle(offset);
        drawRoundedRect(context, bar, Constants::barChartCornerRadius, base.strokeColor, base.fillColor);
        // Carries the position from one segment to the next: drawClipRect moves it on, so it has
        // to live outside the loop and start as the whole bar.
        QRectF clip = bar;
        const int count = static_cast<int>(shares.size());
        for (int i = 0; i < count; ++i) {
            drawClipRect(context, bar, clip, shares[i], pairOf(i));
            // Names and values may be shorter than shares; missing entries get a text made from
            // the index.
            drawLegendInfo(context, bar, i, i < names.size() ? names[i] : QString("Item %1").arg(i),
                           i < values.size() ? values[i] : QString("%1").arg(i), count, pairOf(i));
        }
    }
};

struct Drawn {
    RecordingCanvas canvas;
    explicit Drawn(SampleGraph& graph) { graph.drawGraph(canvas); }
};

TEST(GraphViewLayout, FourHundredByHundredAtOffsetsZeroAndTwenty) {
    // The same numbers must hold at both offsets, with nothing but the y values moved.
    for (qreal offset : {0.0, 20.0}) {
        SCOPED_TRACE(offset);
        SampleGraph graph;
        graph.resize(400, 100);
        graph.offset = offset;
        graph.shares = {0.25, 0.25, 0.25, 0.25};
        Drawn drawn(graph);
        const auto& canvas = drawn.canvas;

        const auto pictures = canvas.ops(Kind::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].picture, "CPU");
        EXPECT_EQ(pictures[0].rect, QRectF(20, 0 + offset, 60, 60));

        const auto caption = texts(canvas).front();
        EXPECT_EQ(caption.text, "Caption");
        EXPECT_EQ(caption.rect, QRectF(20, 60 + offset, 60, 20));
        EXPECT_EQ(caption.alignment, Qt::AlignHCenter | Qt::AlignTop);
        EXPECT_EQ(caption.font, look::NSFontExt::barChartLegendSizeTextFont());
        EXPECT_EQ(caption.color, look::UIInfo::textColor(look::UIInfo::nsMyUI("dashboard_graphic_font")));

        // The width is 400 less 120 on the left and 20 on the right.
        EXPECT_EQ(graph.barChartRectangle(offset), QRectF(120, 20 + offset, 260, 20));
        const auto base = bases(canvas);
        ASSERT_EQ(base.size(), 1u);
        EXPECT_EQ(base[0].rect, QRectF(120, 20 + offset, 260, 20));
        EXPECT_EQ(base[0].radius, 4);

        // The squares' lower edge lies 20 under the bar's lower edge.
        const auto legend = squares(canvas);
        // Four entries share 260, so each column is 65 wide, as the x values below show.
        ASSERT_EQ(legend.size(), 4u);
        for (std::size_t i = 0; i < legend.size(); ++i)
            EXPECT_EQ(legend[i].rect, QRectF(120 + 65.0 * i, 52 + offset, 8, 8)) << i;

        EXPECT_EQ(graph.barChartLegendRectangle(offset), QRectF(120, 60 + offset, 260, 20));
    }
}

TEST(GraphViewLayout, LegendNamesSitOnTheSquareAndValuesHangBelow) {
    SampleGraph graph;
    graph.resize(400, 100);
    graph.shares = {0.1, 0.1, 0.1, 0.1};
    graph.names = {"System", "User", "Idle", "A name far too long for its column"};
    graph.values = {"1", "2", "3", "a value far too long for its column"};
    Drawn drawn(graph);
    const auto all = texts(drawn.canvas);
    // The caption comes first, then a name and a value for each entry, so entry i has its name at
    // 1 + 2i and its value at 2 + 2i; entry 3 is at 7 and 8.
    ASSERT_EQ(all.size(), 1u + 2 * 4);

    const qreal nameHeight = lineHeight(look::NSFontExt::barChartLegendNameFont());
    const qreal valueHeight = lineHeight(look::NSFontExt::barChartLegendSizeTextFont());
    // Entry 3 of 4 on a bar 260 wide: columns of 65, so it starts 195 right of the bar.
    const auto& name = all[7];
    const auto& value = all[8];
    // The text starts after the square of 8 and a gap of 5. Its width of 47 is the column's 65
    // less 8 for the square and 10 of spacing. Its lower edge, y = 60, is that of the square.
    EXPECT_EQ(name.rect, QRectF(120 + 195 + 8 + 5, 60 - nameHeight, 47, nameHeight));
    // The value starts one value line below the top of the name, yet its rectangle has the height
    // of a name line.
    EXPECT_EQ(value.rect, QRectF(120 + 195 + 8 + 5, 60 - nameHeight + valueHeight, 47, nameHeight));
    EXPECT_EQ(name.font, look::NSFontExt::barChartLegendNameFont());
    EXPECT_EQ(value.font, look::NSFontExt::barChartLegendSizeTextFont());
    EXPECT_EQ(name.alignment, Qt::AlignLeft | Qt::AlignTop);
    // The character 0x2026 is the ellipsis that marks a shortened text; shown holds what was
    // drawn, text what was asked for.
    EXPECT_TRUE(name.shown.endsWith(QChar(0x2026))) << name.shown.toStdString();
    EXPECT_TRUE(value.shown.endsWith(QChar(0x2026))) << value.shown.toStdString();
    EXPECT_LE(QFontMetricsF(name.font).horizontalAdvance(name.shown), 47);
    EXPECT_EQ(all[1].shown, "System");  // short texts stay whole
}

TEST(GraphViewSegments, FlooredOneByOneAndPlacedEndToEnd) {
    struct Case {
        const char* what;
        std::vector<double> shares;
        std::vector<qreal> xs;
        std::vector<qreal> widths;
    };
    // Widths are share times 260, rounded down: 0.125 gives 32.5 and becomes 32, 0.333 gives 86.58
    // and becomes 86. The next segment starts after the floored width, so three shares of 0.333
    // end at 378, two pixels short of the bar's end.
    const Case cases[] = {
        {"plain", {0.25, 0.5, 0.125}, {120, 185, 315}, {65, 130, 32}},
        {"a share of 0 is empty and the next starts at the same x", {0.25, 0, 0.125}, {120, 185, 185}, {65, 0, 32}},
        {"floors fall short of the end", {0.333, 0.333, 0.333}, {120, 206, 292}, {86, 86, 86}},
        {"past the end", {0.75, 0.5}, {120, 315}, {195, 130}},
        {"not a number, negative or infinite draws nothing",
         {std::nan(""), -0.2, INFINITY, 0.5}, {120, 120, 120, 120}, {0, 0, 0, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleGraph graph;
        graph.resize(400, 100);
        graph.shares = c.shares;
        Drawn drawn(graph);
        const auto drawnSegments = segments(drawn.canvas);
        // Even a share of 0 or an invalid one records a segment, with an empty clip, so indexes
        // stay in step with the shares.
        ASSERT_EQ(drawnSegments.size(), c.shares.size());
        for (std::size_t i = 0; i < drawnSegments.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& op = drawnSegments[i];
            // Each segment is the whole bar, rounded, clipped to its own part.
            EXPECT_EQ(op.rect, QRectF(120, 20, 260, 20));
            EXPECT_EQ(op.clip->x(), c.xs[i]);
            EXPECT_EQ(op.clip->width(), c.widths[i]);
            EXPECT_EQ(op.clip->y(), 20);
            EXPECT_EQ(op.clip->height(), 20);
            EXPECT_TRUE(samePair(op, SampleGraph::pairOf(static_cast<int>(i))));
            // The clip itself may run past the bar, as from 315 to 445 for the shares 0.75 and
            // 0.5, but what can be seen ends at 380.
            EXPECT_LE(op.visible().right(), 380);
        }
        EXPECT_EQ(drawn.canvas.depth(), 0u);  // every save restored
        EXPECT_EQ(squares(drawn.canvas).size(), c.shares.size());  // every legend entry drawn
    }
}

TEST(GraphViewSegments, PastTheEndNothingOfTheBarIsVisible) {
    SampleGraph graph;
    graph.resize(400, 100);
    graph.shares = {0.75, 0.5};
    Drawn drawn(graph);
    // The second segment is 130 wide, but just 65 of that lie on the bar.
    EXPECT_EQ(segments(drawn.canvas)[1].visible().width(), 380 - 315);
}

TEST(GraphViewPicture, MissingPictureIsSkippedAndTheRestDraws) {
    SampleGraph graph;
    graph.resize(400, 100);
    graph.picture = "NoSuchPicture";
    graph.shares = {0.5, 0.5};
    Drawn drawn(graph);
    EXPECT_TRUE(drawn.canvas.ops(Kind::Picture).empty());
    // With the picture skipped, the caption is still the first text.
    EXPECT_EQ(textsDrawn(drawn.canvas).front(), "Caption");
    EXPECT_EQ(bases(drawn.canvas).size(), 1u);
    EXPECT_EQ(segments(drawn.canvas).size(), 2u);
    EXPECT_EQ(squares(drawn.canvas).size(), 2u);
}

TEST(GraphViewText, ColourIsSettableAndBlackAtFirst) {
    SampleGraph graph;
    EXPECT_EQ(graph.textColor(), QColor(Qt::black));
    graph.setTextColor(Qt::red);
    EXPECT_EQ(graph.textColor(), QColor(Qt::red));
}

TEST(GraphViewText, FixedTextAlwaysWithAPoint) {
    // The second argument is the number of decimals: extra digits are dropped, missing ones filled
    // with zeros, and 0 decimals leave out the point.
    EXPECT_EQ(GraphView::fixedText(12.5, 1), "12.5");
    EXPECT_EQ(GraphView::fixedText(3.271, 2), "3.27");
    EXPECT_EQ(GraphView::fixedText(1, 2), "1.00");
    EXPECT_EQ(GraphView::fixedText(0, 0), "0");
}

}  // namespace

TEST(GraphViewColours, ThemePairReadsTheStrokeAndFillKeys) {
    for (const char* prefix : {"cpu_system", "memory_free", "disk_apps", "battery_charged"}) {
        // This is the view's own function, which takes the whole prefix, unlike the helper in
        // graphstest that takes graph and item apart.
        const GraphView::ColorPair pair = GraphView::themePair(prefix);
        EXPECT_EQ(pair.strokeColor, look::UIInfo::nsColor(std::string(prefix) + "_stroke_color")) << prefix;
        EXPECT_EQ(pair.fillColor, look::UIInfo::nsColor(std::string(prefix) + "_fill_color")) << prefix;
        // The two colours must differ, or the checks above would not notice stroke and fill being
        // swapped.
        EXPECT_NE(pair.strokeColor, pair.fillColor) << prefix;
    }
}
