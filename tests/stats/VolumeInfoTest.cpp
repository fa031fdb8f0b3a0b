/*
 * Checks how a volume's space is split into slices, and how a mount table becomes a list of volume
 * records. Most cases make a record of 1000 bytes with 400 free, hand it sizes directly and
 * compare the slices. The VolumeSizing cases let the real sizings run over fixture folders: they
 * work on the global queue and deliver on the main queue, so settle() has to run before the
 * results are final. The MountTable cases read a mountinfo and a small sysfs written below a
 * temporary root. The space reader and the applications folder are shared by the whole process, so
 * each change to them is undone when its case ends.
 */
#include "FakeVolumeSpace.h"
#include "StatsTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/Places.h"
#include "stats/VolumeInfo.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

using stats::FileType;
using stats::FileTypeName;
using stats::VolumeInfo;
using stats::VolumeResources;
using statstest::FakeVolumeSpace;
using statstest::stderrLines;
using statstest::stdoutLines;
using testsupport::ScopedHome;
using testsupport::TempDir;

namespace {

// Lets every background sizing finish and delivers its completion.
void settle() {
    // The order matters: once the global queue is idle, every completion has been posted. Draining
    // goes on until a round delivers nothing, because a completion may post another one.
    platform::GlobalQueue::waitIdle();
    while (platform::MainQueue::shared().drain() > 0) {
    }
}

// The capacity and the local flag, which is the last value, are both set, since a record lacking
// either counts as unreadable.
VolumeResources resources(std::int64_t capacity, std::int64_t available) {
    return {std::string("disk"), capacity, false, available, true};
}

std::vector<FileTypeName> names(const std::vector<FileType>& slices) {
    std::vector<FileTypeName> out;
    for (const FileType& slice : slices) out.push_back(slice.name);
    return out;
}

// Order counts as well as content. A size mismatch leaves only this helper, before the loop can
// read past the shorter list; the calling test goes on.
void expectSlices(const std::vector<FileType>& slices, const std::vector<FileType>& expected) {
    ASSERT_EQ(slices.size(), expected.size());
    for (std::size_t k = 0; k < slices.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(slices[k].name, expected[k].name);
        EXPECT_EQ(slices[k].bytes, expected[k].bytes);
        EXPECT_DOUBLE_EQ(slices[k].percent, expected[k].percent);
    }
}

// Fixture folders for the two sizings, and a home that holds the device backups.
class VolumeSizing : public ::testing::Test {
protected:
    // Work left by an earlier case must end before the applications folder changes, or it could
    // measure this fixture.
    void SetUp() override {
        settle();
        previousApps_ = platform::Places::applicationsFolder();
        platform::Places::setApplicationsFolder(apps_.path());
    }
    // A sizing still running would read the folders, so it has to finish before the old setting
    // returns and the temporary folders are deleted.
    void TearDown() override {
        settle();
        platform::Places::setApplicationsFolder(previousApps_);
    }
    // A single file, so the size of the backups is exactly the number given.
    void writeBackups(std::int64_t bytes) { home_.writeSized(".local/share/MobileSync/Backup/phone/Manifest.db", bytes); }

    TempDir apps_;
    TempDir home_;
    // Declared after home_, whose path it reads; members are built in this order and destroyed in
    // reverse, so the home setting ends before its folder goes.
    ScopedHome scopedHome_{home_.path()};

private:
    std::string previousApps_;
};

TEST(FileTypeName, DisplayNames) {
    struct Case {
        FileTypeName type;
        const char* text;
    };
    // The text is not always the enumerator's name: IOS is shown as "IOS Backup".
    for (const Case& c : {Case{FileTypeName::Apps, "Apps"}, Case{FileTypeName::IOS, "IOS Backup"},
                          Case{FileTypeName::iCloud, "iCloud"}, Case{FileTypeName::Other, "Other"},
                          Case{FileTypeName::Available, "Available"}, Case{FileTypeName::Calculating, "Calculating"}}) {
        EXPECT_EQ(stats::name(c.type), c.text);
    }
}

TEST(VolumeDistribution, StartsWithCalculatingAndAvailable) {
    // Until a size is known, everything used belongs to Calculating: 1000 - 400 = 600 bytes, and
    // 600 / 1000 = 0.6.
    expectSlices(VolumeInfo::initDistributionWithCapacity(1000, 400).distribution,
                 {{FileTypeName::Calculating, 600, 0.6}, {FileTypeName::Available, 400, 0.4}});
    auto volume = VolumeInfo::make(resources(1000, 400));
    EXPECT_EQ(volume->capacity, 1000);
    EXPECT_EQ(volume->available, 400);
    EXPECT_EQ(volume->name, "disk");
    ASSERT_TRUE(volume->fileDistribution);
    EXPECT_EQ(volume->fileDistribution->capacity, 1000);
    EXPECT_EQ(volume->fileDistribution->available, 400);
}

TEST(VolumeDistribution, SlicesAsTheSizesArriveInEitherOrder) {
    struct Case {
        const char* name;
        bool appsFirst;
        std::vector<FileType> afterFirst, afterSecond;
    };
    // Each new slice goes in just before Available and its size comes off the first slice. With
    // apps first: 600 - 100 = 500, still Calculating, then 500 - 50 = 450. With the second size
    // in, the first slice becomes Other.
    const Case cases[] = {
        {"apps first",
         true,
         {{FileTypeName::Calculating, 500, 0.5}, {FileTypeName::Apps, 100, 0.1}, {FileTypeName::Available, 400, 0.4}},
         {{FileTypeName::Other, 450, 0.45},
          {FileTypeName::Apps, 100, 0.1},
          {FileTypeName::IOS, 50, 0.05},
          {FileTypeName::Available, 400, 0.4}}},
        {"backups first",
         false,
         {{FileTypeName::Calculating, 550, 0.55}, {FileTypeName::IOS, 50, 0.05}, {FileTypeName::Available, 400, 0.4}},
         {{FileTypeName::Other, 450, 0.45},
          {FileTypeName::IOS, 50, 0.05},
          {FileTypeName::Apps, 100, 0.1},
          {FileTypeName::Available, 400, 0.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = VolumeInfo::make(resources(1000, 400));
        std::vector<std::string> lines = stdoutLines([&] {
            if (c.appsFirst) volume->doneApps(100);
            else volume->doneIOS(50);
            // Checked inside the capture, because this state exists only between the two calls.
            expectSlices(volume->fileDistribution->distribution, c.afterFirst);
            if (c.appsFirst) volume->doneIOS(50);
            else volume->doneApps(100);
        });
        expectSlices(volume->fileDistribution->distribution, c.afterSecond);
        double sum = 0;
        for (const FileType& slice : volume->fileDistribution->distribution) sum += slice.percent;
        EXPECT_DOUBLE_EQ(sum, 1.0);
        ASSERT_EQ(lines.size(), 2u);
        // The log lines follow the order of arrival, so the expected index turns round with
        // appsFirst.
        EXPECT_EQ(lines[c.appsFirst ? 0 : 1], "THE Apps SIZE IS 100");
        EXPECT_EQ(lines[c.appsFirst ? 1 : 0], "THE IOS SIZE IS 50");
    }
}

TEST(VolumeDistribution, ASliceAlreadyThereTakesTheNewSizeOnly) {
    auto volume = VolumeInfo::make(resources(1000, 400));
    volume->updateDistribution(FileTypeName::Apps, 100);
    // The same kind again does not count as the second size: Apps goes from 100 to 300 in place,
    // and the first slice stays Calculating instead of becoming Other.
    volume->updateDistribution(FileTypeName::Apps, 300);
    // The Calculating slice is not recomputed for a slice that changes size.
    expectSlices(volume->fileDistribution->distribution,
                 {{FileTypeName::Calculating, 500, 0.5}, {FileTypeName::Apps, 300, 0.3}, {FileTypeName::Available, 400, 0.4}});
}

TEST(VolumeDistribution, MeasuredFoldersBeyondTheCapacityLeaveANegativeRest) {
    auto volume = VolumeInfo::make(resources(1000, 400));
    volume->updateDistribution(FileTypeName::Apps, 500);
    volume->updateDistribution(FileTypeName::IOS, 300);
    // 600 used - 500 - 300 = -200. The rest is not clamped to 0, so the fractions still add up:
    // -0.2 + 0.5 + 0.3 + 0.4 = 1.
    expectSlices(volume->fileDistribution->distribution, {{FileTypeName::Other, -200, -0.2},
                                                          {FileTypeName::Apps, 500, 0.5},
                                                          {FileTypeName::IOS, 300, 0.3},
                                                          {FileTypeName::Available, 400, 0.4}});
}

TEST(VolumeSpace, ReadAgainTheFreeSpaceMovesAndTheMeasuredSlicesStay) {
    struct Case {
        const char* name;
        // In order of arrival, which is also the order of the slices.
        std::vector<std::pair<FileTypeName, std::int64_t>> sizes;
        // The rest is worked out from the new totals: 1200 - 700 = 500 used, less the measured
        // slices. That gives 500 with none, 500 - 100 = 400 with apps, 350 with both, and 500 -
        // 550 = -50 when the measured sizes exceed what is used.
        std::vector<FileType> after;
    };
    // From 1000 with 400 free to 1200 with 700 free (a clean, and a grown file system).
    const Case cases[] = {
        {"while sizing", {}, {{FileTypeName::Calculating, 500, 500.0 / 1200}, {FileTypeName::Available, 700, 700.0 / 1200}}},
        {"one size in",
         {{FileTypeName::Apps, 100}},
         {{FileTypeName::Calculating, 400, 400.0 / 1200},
          {FileTypeName::Apps, 100, 100.0 / 1200},
          {FileTypeName::Available, 700, 700.0 / 1200}}},
        {"both sizes in",
         {{FileTypeName::IOS, 50}, {FileTypeName::Apps, 100}},
         {{FileTypeName::Other, 350, 350.0 / 1200},
          {FileTypeName::IOS, 50, 50.0 / 1200},
          {FileTypeName::Apps, 100, 100.0 / 1200},
          {FileTypeName::Available, 700, 700.0 / 1200}}},
        {"sizes beyond what is used",
         {{FileTypeName::Apps, 450}, {FileTypeName::IOS, 100}},
         {{FileTypeName::Other, -50, -50.0 / 1200},
          {FileTypeName::Apps, 450, 450.0 / 1200},
          {FileTypeName::IOS, 100, 100.0 / 1200},
          {FileTypeName::Available, 700, 700.0 / 1200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto volume = VolumeInfo::make(resources(1000, 400));
        // A record made from plain values has no path to ask about, so the case sets one.
        volume->spacePath = "/mnt/disk";
        for (const auto& [kind, size] : c.sizes) volume->updateDistribution(kind, size);
        // Comes after the record and its sizes, so that only refreshSpace asks it. It lives for
        // one pass of the loop, and its destructor puts the normal reader back.
        FakeVolumeSpace space(VolumeInfo::Space{1200, 700});
        volume->refreshSpace();
        EXPECT_EQ(space.asked, std::vector<std::string>{"/mnt/disk"});
        EXPECT_EQ(volume->capacity, 1200);
        EXPECT_EQ(volume->available, 700);
        // The totals are held twice, in the record and in its distribution, and a refresh has to
        // move both.
        EXPECT_EQ(volume->fileDistribution->capacity, 1200);
        EXPECT_EQ(volume->fileDistribution->available, 700);
        expectSlices(volume->fileDistribution->distribution, c.after);
        // Refreshing with the same answer changes nothing.
        volume->refreshSpace();
        expectSlices(volume->fileDistribution->distribution, c.after);
    }
}

TEST(VolumeSpace, AnUnreadableSpaceOrARecordWithoutAMountKeepsItsValues) {
    FakeVolumeSpace space(std::nullopt);
    auto volume = VolumeInfo::make(resources(1000, 400));
    volume->refreshSpace();  // made from values: nothing to read again
    EXPECT_TRUE(space.asked.empty());
    volume->spacePath = "/mnt/disk";
    volume->refreshSpace();
    // This time the question was asked but got no answer, and the old values stay.
    EXPECT_EQ(space.asked.size(), 1u);
    EXPECT_EQ(volume->available, 400);
    expectSlices(volume->fileDistribution->distribution,
                 {{FileTypeName::Calculating, 600, 0.6}, {FileTypeName::Available, 400, 0.4}});

    auto unreadable = VolumeInfo::make(VolumeResources{});
    unreadable->spacePath = "/mnt/disk";
    // The reader would answer now, so the record stays empty only because it has no distribution:
    // a refresh updates one but never creates it.
    space.set(VolumeInfo::Space{1000, 10});
    unreadable->refreshSpace();
    EXPECT_FALSE(unreadable->fileDistribution);
    EXPECT_EQ(unreadable->available, 0);
}

TEST(VolumeDistribution, ZeroCapacityGivesFractionsThatAreNotFinite) {
    // Both fractions are 0 / 0, which is NaN in floating point and not an error, so whoever uses
    // the fractions has to expect values that are not finite.
    auto volume = VolumeInfo::make(resources(0, 0));
    for (const FileType& slice : volume->fileDistribution->distribution) EXPECT_FALSE(std::isfinite(slice.percent));
}

TEST(VolumeDistribution, UnreadableVolumeHasNoDistribution) {
    struct Case {
        const char* name;
        VolumeResources values;
    };
    // One missing value is enough to make the whole record unreadable; even the name "x" that was
    // given is dropped.
    const Case cases[] = {
        {"nothing", {}},
        {"no capacity", {std::string("x"), std::nullopt, false, 10, true}},
        {"no local flag", {std::string("x"), 100, false, 10, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stats::VolumeInfoPtr volume;
        auto lines = stderrLines([&] { volume = VolumeInfo::make(c.values); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Error in mount volumes");
        EXPECT_FALSE(volume->fileDistribution);
        EXPECT_FALSE(volume->name);
        EXPECT_EQ(volume->capacity, 0);
        // The default when nothing is known, also in the row without a local flag.
        EXPECT_TRUE(volume->isLocal);
        // Without a distribution both calls must do nothing: neither crash nor create one.
        volume->updateDistribution(FileTypeName::Apps, 100);
        volume->recalculateFileDistribution();
        EXPECT_FALSE(volume->fileDistribution);
    }
}

TEST_F(VolumeSizing, FirstRequestSizesBothFoldersOnce) {
    apps_.writeSized("editor/bin/editor", 60);
    apps_.writeSized("viewer/viewer", 40);
    writeBackups(50);
    auto volume = VolumeInfo::make(resources(1000, 400));
    // Making a record starts no sizing; the first getDistribution() does.
    EXPECT_FALSE(volume->startCalculating);

    std::vector<std::string> lines = stdoutLines([&] {
        auto first = volume->getDistribution();
        EXPECT_TRUE(volume->startCalculating);
        ASSERT_TRUE(first);
        // Still two slices, however fast the sizings are: their completions wait in the main
        // queue, which nobody has drained yet.
        EXPECT_EQ(names(*first), (std::vector<FileTypeName>{FileTypeName::Calculating, FileTypeName::Available}));
        // Asked again while the sizings are under way, which must not start a second pair.
        volume->getDistribution();
        // Delivers completions until both sizes have added their slice.
        ASSERT_TRUE(platform::MainQueue::shared().runUntil(
            [&] { return volume->getDistribution()->size() == VolumeInfo::calculateModule; }));
        // Asked once more after the end. A restart would finish within settle() and show up as
        // extra log lines.
        volume->getDistribution();
        settle();
    });

    auto slices = *volume->getDistribution();
    EXPECT_EQ(slices.front().name, FileTypeName::Other);
    // 600 used - 100 for the two apps (60 + 40) - 50 for the backup = 450.
    EXPECT_EQ(slices.front().bytes, 450);
    EXPECT_EQ(slices.back().name, FileTypeName::Available);
    // Looked up by name, because the sizing that finishes first gets the earlier place.
    auto apps = std::find_if(slices.begin(), slices.end(), [](const FileType& s) { return s.name == FileTypeName::Apps; });
    auto ios = std::find_if(slices.begin(), slices.end(), [](const FileType& s) { return s.name == FileTypeName::IOS; });
    ASSERT_NE(apps, slices.end());
    ASSERT_NE(ios, slices.end());
    EXPECT_EQ(apps->bytes, 100);
    EXPECT_DOUBLE_EQ(apps->percent, 0.1);
    EXPECT_EQ(ios->bytes, 50);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "THE Apps SIZE IS 100"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "THE IOS SIZE IS 50"), 1);
    // Exactly two lines for all the requests: each folder was sized once.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(VolumeSizing, NoBackupsStillGiveFourSlices) {
    // No backups are written, so that folder does not exist. Its size counts as 0 and still gets a
    // slice; without it the first slice would stay Calculating.
    apps_.writeSized("tool/tool", 100);
    auto volume = VolumeInfo::make(resources(1000, 400));
    stdoutLines([&] {
        volume->getDistribution();
        settle();
    });
    // The two sizings finish in either order.
    auto slices = *volume->getDistribution();
    ASSERT_EQ(slices.size(), 4u);
    // Puts Apps before IOS so that one expected list fits both orders.
    if (slices[1].name == FileTypeName::IOS) std::swap(slices[1], slices[2]);
    expectSlices(slices, {{FileTypeName::Other, 500, 0.5},
                          {FileTypeName::Apps, 100, 0.1},
                          {FileTypeName::IOS, 0, 0.0},
                          {FileTypeName::Available, 400, 0.4}});
}

TEST_F(VolumeSizing, TheCompletionKeepsTheRecordAlive) {
    writeBackups(50);
    // Watches the record without keeping it alive.
    std::weak_ptr<VolumeInfo> watch;
    stdoutLines([&] {
        auto volume = VolumeInfo::make(resources(1000, 400));
        watch = volume;
        volume->getDistribution();
        volume.reset();
        // The test's own reference is gone, and the main queue has not been drained, so what holds
        // the record now is the sizing under way.
        EXPECT_FALSE(watch.expired());
        settle();
    });
    // Once the completions have run, nothing refers to the record any more, so it is freed and not
    // leaked.
    EXPECT_TRUE(watch.expired());
}

// --- The mount table

class MountTable : public ::testing::Test {
protected:
    // Each row tries a rule of the listing. Left out are proc, sysfs, /run, the boot partition,
    // the squashfs images and the row whose device number is not numeric. Mounts can also cover
    // each other: row 33 hides the disk at /mnt/over, while at /data the disk of row 35 lies on
    // top and is listed. In mount points \040 is the octal escape for a space.
    void SetUp() override {
        // id parent major:minor root mount-point options [optional] - type source super-options
        const char* table =
            "21 1 0:20 / /proc rw,nosuid - proc proc rw\n"
            "22 1 0:21 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
            "25 1 8:2 /@home /home rw,relatime shared:1 - btrfs /dev/sda2 rw,space_cache\n"
            "1 0 0:30 / / rw,relatime shared:1 - overlay overlay rw,lowerdir=/x\n"
            "26 1 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
            "27 1 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
            "28 1 7:1 / /media/disk\\040images ro - squashfs /dev/loop1 ro\n"
            "29 1 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
            "30 1 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
            "31 1 0:41 / /run rw - tmpfs tmpfs rw\n"
            "32 1 8:3 / /mnt/over rw - ext4 /dev/sda3 rw\n"
            "33 32 0:42 / /mnt/over rw - tmpfs tmpfs rw\n"
            "34 1 0:43 / /data rw - tmpfs tmpfs rw\n"
            "35 34 8:4 / /data rw - ext4 /dev/sda4 rw\n"
            "36 1 8:5 / /gone rw - ext4 /dev/sda5 rw\n"
            "37 1 ../..:1 / /weird rw - ext4 /dev/sdz1 rw\n"
            "garbage line\n";
        root_.write("proc/self/mountinfo", table);
        // The listing asks the file system about these folders, so they have to exist. "gone" is
        // left out on purpose.
        for (const char* folder : {"home", "media/usb stick", "mnt/share", "data", "weird"}) root_.mkdir(folder);
        // sdb1 is a partition of the removable disk sdb.
        root_.write("sys/devices/usb/sdb/removable", "1\n");
        root_.mkdir("sys/devices/usb/sdb/sdb1");
        // Leads from the device number to the partition's folder. That folder has no "removable"
        // file of its own, so the flag must come from the disk's folder above it.
        root_.symlink("../../devices/usb/sdb/sdb1", "sys/dev/block/8:17");
        root_.write("sys/dev/block/8:2/removable", "0\n");
    }
    TempDir root_;
};

TEST_F(MountTable, VisibleVolumesWithTheRootFirst) {
    std::vector<stats::VolumeInfoPtr> list;
    auto errors = stderrLines([&] { list = VolumeInfo::mountedVolumes(root_.path()); });
    std::vector<std::optional<std::string>> listed;
    // A record that could not be read has no name but keeps its place in the list.
    for (const auto& volume : list) listed.push_back(volume->name);
    // /gone has no folder to ask about, so its record could not be read.
    EXPECT_EQ(listed, (std::vector<std::optional<std::string>>{"/", "home", "usb stick", "share", "data", std::nullopt}));
    EXPECT_EQ(errors, (std::vector<std::string>{"Error in mount volumes"}));

    struct statvfs fs {};
    ASSERT_EQ(::statvfs(root_.path().c_str(), &fs), 0);
    // The fixture root is an ordinary folder, so its capacity is that of the file system holding
    // the temporary folder.
    EXPECT_EQ(list[0]->capacity, static_cast<std::int64_t>(fs.f_blocks * fs.f_frsize));
    // Free space may change between two readings, so no exact value is expected.
    EXPECT_GE(list[0]->available, 0);
    ASSERT_TRUE(list[0]->fileDistribution);
    EXPECT_FALSE(list[0]->removable);
    EXPECT_TRUE(list[0]->isLocal);
    EXPECT_FALSE(list[1]->removable);
    // The stick at 8:17, whose disk has "1" in its "removable" file.
    EXPECT_TRUE(list[2]->removable);
    // The nfs4 share, the one network mount in the table.
    EXPECT_FALSE(list[3]->isLocal);
    EXPECT_TRUE(list[4]->isLocal);
    EXPECT_FALSE(list[5]->fileDistribution);
}

TEST_F(MountTable, AMountedVolumeReadsItsMountPointAgain) {
    std::vector<stats::VolumeInfoPtr> list;
    stderrLines([&] { list = VolumeInfo::mountedVolumes(root_.path()); });
    ASSERT_GE(list.size(), 2u);
    // The path is the root given plus the mount point, here "/", hence the slash at the end.
    EXPECT_EQ(list[0]->spacePath, root_.path() + "/");
    EXPECT_EQ(list[1]->spacePath, root_ / "home");
    EXPECT_EQ(list.back()->spacePath, "");  // unreadable: no distribution to follow
    // Set up after the listing, so that the only question it records is the refresh below.
    FakeVolumeSpace space(VolumeInfo::Space{5000, 1234});
    list[1]->refreshSpace();
    EXPECT_EQ(space.asked, std::vector<std::string>{root_ / "home"});
    EXPECT_EQ(list[1]->capacity, 5000);
    EXPECT_EQ(list[1]->fileDistribution->distribution.back().bytes, 1234);
}

TEST_F(MountTable, VolumeOfAUrl) {
    // "someone" does not exist in the fixture. The volume is found through the mount point above
    // the path, and the closer /home wins over "/".
    auto home = VolumeInfo::make(platform::FileUrl::fromPath("/home/someone/"), root_.path());
    EXPECT_EQ(home->name, "home");
    auto rootVolume = VolumeInfo::make("file:///", root_.path());
    EXPECT_EQ(rootVolume->name, "/");
    ASSERT_TRUE(rootVolume->fileDistribution);
}

TEST_F(MountTable, MainVolumeIsReadOnceAndShared) {
    stats::VolumeInfoPtr first;
    stderrLines([&] { first = VolumeInfo::getMainVolume(root_.path()); });
    EXPECT_EQ(first->name, "/");
    // With the table emptied, a second reading would find no volumes, so the same record and the
    // six entries below can only be the ones kept from the first.
    root_.write("proc/self/mountinfo", "");
    EXPECT_EQ(VolumeInfo::getMainVolume(root_.path()), first);
    EXPECT_EQ(VolumeInfo::volumes(root_.path()).size(), 6u);
}

TEST(MainVolume, NoReadableVolumeStillGivesOneSharedRecord) {
    settle();
    // A root without a mount table. It also differs from the roots of the other cases, so the
    // volumes kept for those do not answer here.
    TempDir root;
    stats::VolumeInfoPtr first, second;
    stderrLines([&] { first = VolumeInfo::getMainVolume(root.path()); });
    // Never null, so callers can use the record without a check and find only that it has no
    // distribution.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->fileDistribution);
    EXPECT_TRUE(VolumeInfo::volumes(root.path()).empty());
    // A table that turns up later does not replace the record handed out before.
    root.write("proc/self/mountinfo", "21 1 0:20 / /proc rw - proc proc rw\n");
    EXPECT_EQ(VolumeInfo::getMainVolume(root.path()), first);
}

TEST(MainVolume, ThisMachine) {
    stats::VolumeInfoPtr volume;
    // Some mounts of a real machine may be unreadable, and the error lines for them are kept out
    // of the test's output.
    stderrLines([&] { volume = VolumeInfo::getMainVolume(); });
    ASSERT_TRUE(volume);
    EXPECT_EQ(VolumeInfo::getMainVolume(), volume);
    EXPECT_EQ(volume->name, "/");
    EXPECT_GT(volume->capacity, 0);
    ASSERT_TRUE(volume->fileDistribution);
    const auto& slices = volume->fileDistribution->distribution;
    // Nobody has called getDistribution() on this record, so no sizing has run and only
    // Calculating and Available are there.
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_DOUBLE_EQ(slices[0].percent + slices[1].percent, 1.0);
}

}  // namespace
