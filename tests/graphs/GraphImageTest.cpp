/*
 * Renders the four graphs into real images and probes single pixels, to show that the colours
 * reach the screen where the layout puts them. The processor, memory and battery graphs read a
 * small proc and sys tree written into a temporary directory, while the disk graph gets a volume
 * with fixed sizes. Each image is 520 x 100, so the bar runs from x = 120 to 500, and the probed x
 * values are chosen to fall well inside the expected segments. The last test also stacks the four
 * images into one picture file for a person to look at.
 */
#include "graphs/BatteryView.h"
#include "graphs/CPUView.h"
#include "graphs/DiskView.h"
#include "graphs/MemoryView.h"
#include "look/UIInfo.h"
#include "support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

using namespace graphs;

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 100;

// A machine of the test's own: 4 processors, 16 GB, a charging battery.
void writeMachine(const testsupport::TempDir& root) {
    // The total is 200 + 100 + 700 = 1000 ticks, so the shares are 20 % user, 10 % system and 70 %
    // idle.
    root.write("proc/stat", "cpu  200 0 100 700 0 0 0 0 0 0\ncpu0 50 0 25 175 0 0 0 0 0 0\nbtime 1000\n");
    // 1048576 kB make 1 GB here, so the first four entries are 16, 6, 4 and 2 GB. The last three
    // total 2 GB, which the memory graph splits into wired and compressed.
    root.write("proc/meminfo",
               "MemTotal:       16777216 kB\n"
               "MemFree:         6291456 kB\n"
               "Active:          4194304 kB\n"
               "Inactive:        2097152 kB\n"
               "Unevictable:      524288 kB\n"
               "SUnreclaim:       524288 kB\n"
               "Zswap:           1048576 kB\n");
    root.write("sys/devices/system/cpu/online", "0-3\n");
    // Dividing by 2 gives core ids 0, 0, 1, 1: two cores with two threads each in one package.
    for (int cpu = 0; cpu < 4; ++cpu) {
        const std::string base = "sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        root.write(base + "physical_package_id", "0\n");
        root.write(base + "core_id", std::to_string(cpu / 2) + "\n");
    }
    const std::string battery = "sys/class/power_supply/BAT0/";
    root.write(battery + "type", "Battery\n");
    root.write(battery + "status", "Charging\n");
    // 3100000 / 5000000 is the 62 % that the battery test probes for.
    root.write(battery + "charge_now", "3100000\n");
    root.write(battery + "charge_full", "5000000\n");
    root.write(battery + "cycle_count", "87\n");
    root.write(battery + "time_to_full_now", "4500\n");
}

stats::VolumeInfoPtr fixtureVolume() {
    constexpr std::int64_t kGB = 1000LL * 1000 * 1000;
    stats::VolumeResources values;
    values.name = "Main";
    values.totalCapacity = 500 * kGB;
    values.isRemovable = false;
    values.availableCapacity = 180 * kGB;
    values.isLocal = true;
    stats::VolumeInfoPtr volume = stats::VolumeInfo::make(values);
    volume->startCalculating = true;  // the sizes come from the test, not from this machine
    volume->updateDistribution(stats::FileTypeName::Apps, 60 * kGB);
    // A size of 0 still counts as delivered, so the volume has an iOS slice, one without any
    // width.
    volume->updateDistribution(stats::FileTypeName::IOS, 0);
    return volume;
}

QImage render(GraphView& view) {
    view.resize(kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and drawnIn relies on white meaning untouched.
    image.fill(Qt::white);
    // Without the window background, so everything that is not white was drawn by the graph.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool anyPixelIn(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    // The bounds are inclusive because QRect::bottom() and right() name the last row and column
    // inside the rectangle.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y))) return true;
    return false;
}

bool drawnIn(const QImage& image, const QRect& area) {
    return anyPixelIn(image, area, [](QColor c) { return c != QColor(Qt::white); });
}

// The colour inside the bar (y in its middle) at x.
QColor barAt(const QImage& image, int x, int offset = 0) { return image.pixelColor(x, 30 + offset); }

// Converted to RGB because QColor's comparison also looks at the colour model, and pixels read
// from the image are RGB.
QColor fill(const std::string& key) { return look::UIInfo::nsColor(key).toRgb(); }

class GraphImages : public ::testing::Test {
protected:
    // Runs before each test, and each test has its own fixture object, so no test sees another's
    // files.
    void SetUp() override { writeMachine(root); }
    testsupport::TempDir root;
};

TEST_F(GraphImages, ProcessorGraphDrawsItsSegmentsPictureAndTexts) {
    CPUView view(CPUView::Source::system(root.path()));
    const QImage image = render(view);
    // 10 % system, 20 % user, 70 % idle of a bar of 380 from x = 120.
    EXPECT_EQ(barAt(image, 130), fill("cpu_system_fill_color"));
    // System covers 38 pixels up to x = 158, user 76 up to 234, and idle the rest.
    EXPECT_EQ(barAt(image, 180), fill("cpu_user_fill_color"));
    EXPECT_EQ(barAt(image, 400), fill("cpu_idle_fill_color"));
    EXPECT_TRUE(drawnIn(image, QRect(20, 0, 60, 60)));    // picture
    EXPECT_TRUE(drawnIn(image, QRect(20, 62, 60, 16)));   // caption
    EXPECT_TRUE(drawnIn(image, QRect(133, 46, 80, 40)));  // first legend entry's texts
}

TEST_F(GraphImages, MemoryGraphDrawsItsSegments) {
    MemoryView view(MemoryView::Source::system(root.path()));
    const QImage image = render(view);
    // Wired 1 GB, active 4 GB, inactive 2 GB, compressed 1 GB, free 6 GB of 16, bar 380.
    EXPECT_EQ(barAt(image, 130), fill("memory_wired_fill_color"));
    EXPECT_EQ(barAt(image, 200), fill("memory_active_fill_color"));
    EXPECT_EQ(barAt(image, 270), fill("memory_inactive_fill_color"));
    // The segments before it are 23, 95 and 47 wide after flooring, so compressed covers x = 285
    // to 308, a narrow target for this probe.
    EXPECT_EQ(barAt(image, 296), fill("memory_compressed_fill_color"));
    EXPECT_EQ(barAt(image, 400), fill("memory_free_fill_color"));
    EXPECT_TRUE(drawnIn(image, QRect(20, 0, 60, 60)));
}

TEST_F(GraphImages, DiskGraphDrawsNothingOfAnEmptySlice) {
    DiskView view(fixtureVolume());
    const QImage image = render(view);
    // The disk graph sits 20 lower than the others, so its bar is probed at y = 50.
    const int offset = 20;
    // Other 260 GB, Apps 60 GB, IOS 0, Available 180 GB of 500.
    EXPECT_EQ(barAt(image, 200, offset), fill("disk_other_fill_color"));
    EXPECT_EQ(barAt(image, 340, offset), fill("disk_apps_fill_color"));
    EXPECT_EQ(barAt(image, 450, offset), fill("disk_available_fill_color"));
    const QColor backup = fill("disk_backup_fill_color");
    // Searches the bar alone, since the legend below it still lists the empty slice.
    EXPECT_FALSE(anyPixelIn(image, QRect(120, 40, 380, 20), [&](QColor c) { return c == backup; }));
    EXPECT_TRUE(drawnIn(image, QRect(20, 20, 60, 60)));
}

TEST_F(GraphImages, BatteryGraphAndTheFourTogetherForPeopleToSee) {
    BatteryView view(BatteryView::Source::system(root.path()));
    const QImage battery = render(view);
    // 62 % charged.
    EXPECT_EQ(barAt(battery, 200), fill("battery_charged_fill_color"));
    // The charge takes 235 of 380 pixels and ends at x = 355, so 400 lies in the empty part.
    EXPECT_EQ(barAt(battery, 400), fill("battery_empty_fill_color"));
    EXPECT_TRUE(drawnIn(battery, QRect(20, 0, 60, 60)));

    CPUView cpu(CPUView::Source::system(root.path()));
    MemoryView memory(MemoryView::Source::system(root.path()));
    DiskView disk(fixtureVolume());
    const QImage parts[] = {render(cpu), render(memory), render(disk), battery};
    // Four strips of 100, each followed by a gap of 10, make 440.
    QImage sheet(kWidth, 4 * kHeight + 40, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < 4; ++i) painter.drawImage(0, i * (kHeight + 10), parts[i]);
    // The painter has to let go of the image before it is saved.
    painter.end();
    // The macro must expand to a string literal, as it is joined to the file name at compile time.
    // QImage::save creates no directory, so the target has to exist.
    const QString path = QStringLiteral(DUSTPAN_GRAPHS_IMAGE_DIR "/graphs.png");
    EXPECT_TRUE(sheet.save(path)) << path.toStdString();
}

}  // namespace
