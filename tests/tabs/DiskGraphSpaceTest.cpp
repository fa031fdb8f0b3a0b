/*
 * Ticks the disk graph of a dashboard and of a popover and checks the text each one draws. Both
 * graphs go through the same sequence and share one fake volume, whose space changes between
 * ticks. The drawn text is recovered by recording the canvas, so the checks cover what is
 * displayed rather than a stored value.
 */
#include "TabsWindow.h"

#include "graphs/DiskView.h"
#include "graphs/RecordingCanvas.h"
#include "graphs/StatusViewController.h"
#include "platform/ByteCountFormatter.h"
#include "stats/FakeVolumeSpace.h"
#include "tabs/DashboardViewController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using graphs::DiskView;
using statstest::FakeVolumeSpace;
using stats::VolumeInfo;

constexpr std::int64_t kGB = 1000LL * 1000 * 1000;

QString bytes(std::int64_t count) { return QString::fromStdString(platform::ByteCountFormatter::format(count)); }

// The caption and the value written under "Available" in the graph as it draws now.
std::pair<QString, QString> captionAndAvailable(DiskView& view) {
    graphs::RecordingCanvas canvas;
    view.drawGraph(canvas);
    QStringList texts;
    for (const auto& op : canvas.ops(graphs::RecordingCanvas::Kind::Text)) texts << op.text;
    // Texts are kept in the order they were recorded, so the value is the entry right after the
    // label.
    const qsizetype at = texts.indexOf(QStringLiteral("Available"));
    // A missing label, or one with nothing after it, gives a pair of empty strings, so the
    // caller's comparison fails instead of indexing past the end.
    if (texts.isEmpty() || at < 0 || at + 1 >= texts.size()) return {};
    return {texts.first(), texts[at + 1]};
}

TEST(DiskGraphSpace, TheDashboardsAndThePopoversGraphFollowTheVolumesFreeSpace) {
    tabstest::TabsWindow w;
    tabs::DashboardViewController& dashboard = w.dashboard();
    graphs::StatusViewController popover;
    popover.view();
    DiskView* dashboardDisk = tabstest::outlet<DiskView>(dashboard, "dbView");
    ASSERT_NE(dashboardDisk, nullptr);
    ASSERT_NE(popover.dbView, nullptr);
    ASSERT_EQ(dashboardDisk->volumeInfo(), popover.dbView->volumeInfo());
    if (dashboardDisk->volumeInfo()->spacePath.empty()) GTEST_SKIP() << "this machine's main volume cannot be read";

    struct Graph {
        const char* where;
        DiskView* view;
        std::function<void()> tick;
    };
    const Graph graphs[] = {
        {"dashboard", dashboardDisk, [&] { dashboard.startTimerWithTag(QStringLiteral("disk")); }},
        {"popover", popover.dbView, [&] { popover.startTimerWithTag(QStringLiteral("disk")); }},
    };
    FakeVolumeSpace space(VolumeInfo::Space{500 * kGB, 120 * kGB});
    for (const Graph& g : graphs) {
        SCOPED_TRACE(g.where);
        // A clean frees 5 GB, then the disk fills up; each tick shows the space of that moment.
        for (std::int64_t available : {120 * kGB, 125 * kGB, 3 * kGB}) {
            // The space has to be set before the tick, because the tick is what brings it into the
            // graph.
            space.set(VolumeInfo::Space{500 * kGB, available});
            g.tick();
            EXPECT_EQ(captionAndAvailable(*g.view), std::make_pair(bytes(500 * kGB), bytes(available)));
        }
        // Drawing without a tick reads nothing.
        const std::size_t reads = space.asked.size();
        // The last pass left 3 GB on show; seeing 7 GB here would mean that drawing had read the
        // volume.
        space.set(VolumeInfo::Space{500 * kGB, 7 * kGB});
        EXPECT_EQ(captionAndAvailable(*g.view).second, bytes(3 * kGB));
        // The count also catches a read whose result never reaches the drawn text.
        EXPECT_EQ(space.asked.size(), reads);
    }
}

}  // namespace
