/*
 * Checks how DiskView turns a volume's capacity, available space and sizes per file type into bar
 * segments, legend entries and texts. The drawing tests build a volume from fixed numbers, may add
 * sizes with updateDistribution before the view is made, draw at 400 x 100 into a RecordingCanvas
 * and compare the recorded operations. At that size the bar starts at x = 120 and is 260 wide,
 * which is where the expected widths and positions come from. The last test draws nothing and asks
 * for the colours directly.
 */
#include "GraphTestSupport.h"
#include "graphs/DiskView.h"
#include "look/UIInfo.h"
#include "platform/ByteCountFormatter.h"

#include <gtest/gtest.h>
#include <string>

using graphs::DiskView;
using namespace graphstest;
using stats::FileTypeName;
using stats::VolumeInfo;

namespace {

// Must be 64 bits wide: 500 * kGB is 500,000,000,000, far beyond a 32-bit int.
constexpr std::int64_t kGB = 1000LL * 1000 * 1000;

// A volume read from fixed values; its background sizing is never started, the test hands
// in the sizes itself.
stats::VolumeInfoPtr volume(std::int64_t capacity, std::int64_t available) {
    stats::VolumeResources values;
    values.name = "Main";
    values.totalCapacity = capacity;
    values.isRemovable = false;
    values.availableCapacity = available;
    values.isLocal = true;
    stats::VolumeInfoPtr made = VolumeInfo::make(values);
    // Set before a view gets the volume, so the sizing already counts as begun.
    made->startCalculating = true;
    return made;
}

// The call has to stay qualified, because this one-argument function hides the two-argument one
// from unqualified lookup here.
GraphView::ColorPair themePair(const std::string& item) { return graphstest::themePair("disk", item); }

TEST(DiskView, TwoSlicesWhileSizing) {
    DiskView view(volume(500 * kGB, 200 * kGB));
    const RecordingCanvas canvas = draw(view);

    ASSERT_EQ(canvas.ops(Kind::Picture).size(), 1u);
    EXPECT_EQ(canvas.ops(Kind::Picture)[0].picture, "Disk");
    EXPECT_EQ(canvas.ops(Kind::Picture)[0].rect, QRectF(20, 20, 60, 60));  // 20 lower than the others
    EXPECT_EQ(bases(canvas)[0].rect, QRectF(120, 40, 260, 20));
    EXPECT_TRUE(samePair(bases(canvas)[0], themePair("available")));

    // The 300 GB are 500 - 200, the used space, which reads Calculating until the sizes are in.
    EXPECT_EQ(textsDrawn(canvas), QStringList({"500 GB", "Calculating", "300 GB", "Available", "200 GB"}));
    // Used space is 300 / 500 of 260 = 156, available space 200 / 500 of 260 = 104.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{156, 104}));
    EXPECT_TRUE(samePair(segments(canvas)[0], themePair("other")));
    EXPECT_TRUE(samePair(segments(canvas)[1], themePair("available")));
    // Two columns of 130.
    EXPECT_EQ(squares(canvas)[0].rect.x(), 120);
    EXPECT_EQ(squares(canvas)[1].rect.x(), 250);
}

TEST(DiskView, FourSlicesOnceBothSizesAreIn) {
    auto disk = volume(500 * kGB, 200 * kGB);
    disk->updateDistribution(FileTypeName::Apps, 50 * kGB);
    disk->updateDistribution(FileTypeName::IOS, 1234567890);
    DiskView view(disk);
    const RecordingCanvas canvas = draw(view);

    // Other is what remains: 500 - 200 - 50 - 1.23456789 = 248.76543211 GB.
    EXPECT_EQ(textsDrawn(canvas), QStringList({"500 GB", "Other", "248.77 GB", "Apps", "50 GB", "IOS Backup",
                                               "1.23 GB", "Available", "200 GB"}));
    // 0.4975…, 0.1, 0.0024…, 0.4 of 260.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{129, 26, 0, 104}));
    // The widths add up to 259, so one pixel at the end of the bar shows the base, which has the
    // colours of the available slice.
    const char* items[] = {"other", "apps", "backup", "available"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(samePair(segments(canvas)[i], themePair(items[i]))) << items[i];
}

// The texts come from the platform's byte-count formatter.
TEST(DiskView, SizesAreWrittenByTheByteFormatter) {
    // Includes zero and both sides of the step from bytes to KB at 1000.
    const std::int64_t sizes[] = {0, 1, 999, 1000, 1500000, 123456789012};
    for (std::int64_t capacity : sizes) {
        DiskView view(volume(capacity, 0));
        const RecordingCanvas canvas = draw(view);
        EXPECT_EQ(textsDrawn(canvas).front().toStdString(), platform::ByteCountFormatter::format(capacity));
    }
    DiskView view(volume(1000, 400));
    EXPECT_EQ(textsDrawn(draw(view)), QStringList({"1 KB", "Calculating", "600 bytes", "Available", "400 bytes"}));
}

TEST(DiskView, SizesAboveTheCapacityLeaveANegativeSliceEmpty) {
    auto disk = volume(1000, 400);
    disk->updateDistribution(FileTypeName::Apps, 900);  // the rest comes out at -300
    DiskView view(disk);
    const RecordingCanvas canvas = draw(view);
    // With just one of the two sizes in, the first slice is still called Calculating, though the
    // 900 bytes are already taken off it.
    EXPECT_EQ(textsDrawn(canvas).mid(1, 2), QStringList({"Calculating", "-300 bytes"}));
    // Apps takes 900 / 1000 of 260 = 234. The negative share gets width 0 and does not pull the
    // next start to the left of 120.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{0, 234, 104}));
    EXPECT_EQ(segments(canvas)[1].clip->x(), 120);
}

TEST(DiskView, CapacityZeroDrawsEmptySegments) {
    DiskView view(volume(0, 0));
    const RecordingCanvas canvas = draw(view);
    // A capacity of 0 gives no usable share, so both widths must come out as 0 while the legend is
    // still written.
    EXPECT_EQ(segmentWidths(canvas), (std::vector<qreal>{0, 0}));
    EXPECT_EQ(textsDrawn(canvas), QStringList({"Zero KB", "Calculating", "Zero KB", "Available", "Zero KB"}));
}

TEST(DiskView, NoDistributionShowsOnlyTheBarAndCaption) {
    testing::internal::CaptureStderr();  // the volume logs that it could not be read
    DiskView view(VolumeInfo::make(stats::VolumeResources{}));
    // Ends the capture begun above; the logged text is dropped because it is not under test.
    testing::internal::GetCapturedStderr();
    const RecordingCanvas canvas = draw(view);
    EXPECT_EQ(textsDrawn(canvas), QStringList({"Zero KB"}));
    EXPECT_EQ(bases(canvas).size(), 1u);
    EXPECT_TRUE(segments(canvas).empty());
    EXPECT_TRUE(squares(canvas).empty());
}

TEST(DiskView, ColourPairsByKind) {
    // Kinds without colours of their own fall back to the pair of Other, and Calculating uses it
    // too, so the first slice keeps its colours when its name changes.
    const std::pair<FileTypeName, const char*> cases[] = {
        {FileTypeName::Apps, "apps"},       {FileTypeName::Music, "other"},      {FileTypeName::Movie, "other"},
        {FileTypeName::Picture, "other"},   {FileTypeName::Mail, "other"},       {FileTypeName::IOS, "backup"},
        {FileTypeName::iCloud, "backup"},   {FileTypeName::iTunes, "backup"},    {FileTypeName::Document, "document"},
        {FileTypeName::Other, "other"},     {FileTypeName::Available, "available"}, {FileTypeName::Calculating, "other"}};
    for (const auto& [kind, item] : cases) {
        EXPECT_EQ(DiskView::colorsForFileType(kind).fillColor, themePair(item).fillColor) << item;
        EXPECT_EQ(DiskView::colorsForFileType(kind).strokeColor, themePair(item).strokeColor) << item;
    }
}

}  // namespace
