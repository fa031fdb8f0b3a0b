/*
 * Builds a home folder whose paths and byte counts are known, then forks a child that mounts a
 * tmpfs at four folders inside it. The child runs a table of scans and compares what each lists
 * and counts with exact expected values. Since every mount holds a 300 MiB file, a scan that
 * crosses into one changes its total as well as its paths. Differences are gathered as text and
 * handed back to the parent, so one run reports all the cases that went wrong.
 */
#include "engine/FolderInfo.h"
#include "engine/LanguageInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "platform/FileUrl.h"
#include "platform/PropertyList.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using engine::Category;
using engine::FilterType;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::FolderUrl;
using engine::LanguageInfo;
using engine::ModuleInfo;
using platform::FileUrl;
using platform::PlistDictionary;
using platform::PlistValue;
using testsupport::ForkedChild;
using testsupport::TempDir;

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
// Two years of 365 days, 63,072,000 seconds, subtracted from the current time to date the files
// that should count as old.
constexpr std::time_t kOld = 2 * 365 * 86400;

// What one scan found: the paths it listed and the bytes it counted.
struct Found {
    // A set, so the order in which a scan lists its results does not matter to the comparison.
    std::set<std::string> paths;
    std::int64_t bytes = 0;
};

// The total is passed in rather than summed from the nodes: a deep walk lists folders along with
// their contents, and it is the scan's own figure that has to be checked.
Found ofNodes(const std::vector<FolderInfoPtr>& nodes, std::int64_t bytes) {
    Found found;
    for (const FolderInfoPtr& node : nodes) found.paths.insert(node->url);
    found.bytes = bytes;
    return found;
}

FolderUrl placeAt(const std::string& path) { return FolderUrl(FileUrl::fromPath(path)); }

// Everything a deep walk lists, folders included, and its total.
Found deepWalk(const std::string& place) {
    // The filter answers NoSkip for each entry it is asked about, so an entry missing from the
    // result was not dropped by the filter.
    engine::ChildrenInfo listed =
        FolderInfo::filesFromDirWithFilter(placeAt(place), {}, {}, [](const platform::ResourceValues&) {
            return FilterType::NoSkip;
        });
    return ofNodes(listed.children, listed.totalSize);
}

// A sparse file in an existing folder, dated `when`; false when it cannot be made.
bool put(const std::string& path, std::int64_t size, std::time_t when) {
    // Returns the outcome instead of asserting, because the callers run in the forked child and
    // report failure through their returned string.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // ftruncate sets the length without writing data, which is how a 300 MiB file fits in a 4 MiB
    // tmpfs. The times are set after it because changing the length updates the modification time.
    const bool made = ::ftruncate(fd, size) == 0 && ::futimens(fd, times) == 0;
    ::close(fd);
    return made;
}

Found listing(const std::string& place) {
    FolderInfoPtr node = FolderInfo::folderInfo(placeAt(place), true, {});
    // A null node becomes an empty result, which shows up as a mismatch against the expected paths
    // instead of a crash.
    return node ? ofNodes(node->children, node->size) : Found{};
}

}  // namespace

// Every walk stays on the file system of its place: a file system mounted below a home is
// neither listed nor counted by any scan, and a place that is itself a mount point is
// scanned as any other folder.
TEST(MountBoundary, NoScanEntersAnotherFileSystemBelowItsPlace) {
    TempDir dir;
    const std::string home = dir.mkdir("home");
    // The large-and-old scan below is given no path, so it depends on this home being in place.
    testsupport::ScopedHome scopedHome(home);
    const std::time_t old = std::time(nullptr) - kOld;
    const std::string own = dir.writeSized("home/own.bin", 200 * kMiB);
    dir.setMtime("home/own.bin", old);
    const std::string store = home + "/Mail";
    // The record names both account folders under V10, so the mail scan has a reason to look at
    // "mounted" as well as "acct".
    dir.write("home/Mail/PersistenceInfo.plist",
              platform::PropertyList::toXml(PlistValue(PlistDictionary{
                  {"LastUsedVersionDirectoryName", "V10"},
                  {"AccountDirectories", PlistValue(PlistDictionary{{"acct", "Work"}, {"mounted", "Elsewhere"}})}})));
    const std::string attachments = home + "/Mail/V10/acct/INBOX.mbox/Attachments";
    const std::string attachment = dir.writeSized("home/Mail/V10/acct/INBOX.mbox/Attachments/own.pdf", 100);
    const std::string app = home + "/Applications/Foo.app";
    const std::string french = dir.mkdir("home/Applications/Foo.app/share/locale/fr.lproj");
    dir.writeSized("home/Applications/Foo.app/share/locale/fr.lproj/Main.strings", 50);
    struct stat list {};
    ASSERT_EQ(::stat((store + "/PersistenceInfo.plist").c_str(), &list), 0);
    // The size of the property list depends on how it is serialized, so it is read from disk. The
    // other terms are own.bin, own.pdf (100) and Main.strings (50).
    const std::int64_t homeBytes = 200 * kMiB + list.st_size + 100 + 50;

    // Each mount holds a large old photo and a language folder.
    const std::string mounted = dir.mkdir("home/mnt");
    // An account folder of the store that is a mount point of its own.
    const std::string mountedAccount = dir.mkdir("home/Mail/V10/mounted");
    // These folders are made before the fork, but the mounts on them exist only in the child. Each
    // sits where some scan would go looking: the home itself, a mail attachments folder, a
    // language folder of an application and a mail account.
    const std::vector<std::string> mountPoints = {mounted, dir.mkdir("home/Mail/V10/acct/INBOX.mbox/Attachments/mnt"),
                                                  dir.mkdir("home/Applications/Foo.app/share/locale/de.lproj"),
                                                  mountedAccount};
    // photo.jpg plus the 7 bytes of fr.lproj/Main.strings, 314,572,807 in all: what a scan must
    // count when the mount is its own starting place.
    const std::int64_t mountBytes = 300 * kMiB + 7;

    std::string message = ForkedChild::run([&]() -> std::string {
        // A mount table of the child's own, so nothing outlives the case.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "SKIP cannot make a mount namespace here";
        for (const std::string& point : mountPoints) {
            // Mounting comes before writing, since a mount hides whatever its folder held before.
            if (::mount("dustpan-test", point.c_str(), "tmpfs", 0, "size=4m") != 0)
                return "SKIP cannot mount a file system here";
            if (!put(point + "/photo.jpg", 300 * kMiB, old) || ::mkdir((point + "/fr.lproj").c_str(), 0755) != 0 ||
                !put(point + "/fr.lproj/Main.strings", 7, std::time(nullptr)))
                return "cannot write into the mount";
        }
        // Gives the mounted account an attachment, so a mail scan that entered it would list a
        // second file and count 300 MiB more than the expected 100 bytes.
        if (::mkdir((mountedAccount + "/Attachments").c_str(), 0755) != 0 ||
            !put(mountedAccount + "/Attachments/photo.pdf", 300 * kMiB, old))
            return "cannot write into the mounted account";

        struct Case {
            const char* scan;
            std::function<Found()> run;
            std::set<std::string> paths;  // listed, when the scan lists
            std::int64_t bytes;
        };
        const std::vector<Case> cases = {
            {"folder sizing", [&] { return Found{{}, FolderInfo::getFolderSize(home)}; }, {}, homeBytes},
            {"listing", [&] { return listing(home); }, {own, store, home + "/Applications"}, homeBytes},
            {"folder usage",
             [&] {
                 // own.bin lies directly in the home and belongs to no subfolder, so the expected
                 // sum leaves out its 200 MiB. The mount at home/mnt must not appear as a folder
                 // either.
                 Found found;
                 for (const auto& [path, bytes] : FolderInfo::getFolderUsageWithFilter(home, {})) {
                     found.paths.insert(path);
                     found.bytes += bytes;
                 }
                 return found;
             },
             {store, home + "/Applications"},
             homeBytes - 200 * kMiB},
            {"recursive listing",
             [&] {
                 testing::internal::CaptureStdout();
                 const std::int64_t bytes = FolderInfo::fastFolderSizeAtFSRef(home);
                 const std::string printed = testing::internal::GetCapturedStdout();
                 Found found{{}, bytes};
                 // This scan returns only a number, so its printed output is searched for the
                 // mounted folders. A hit adds a made-up path, which cannot match the empty
                 // expected set.
                 if (printed.find("/mnt") != std::string::npos || printed.find("de.lproj") != std::string::npos)
                     found.paths.insert("printed a mounted folder");
                 return found;
             },
             {},
             homeBytes},
            {"deep walk", [&] { return deepWalk(home); },
             {own, store, store + "/PersistenceInfo.plist", store + "/V10", store + "/V10/acct",
              store + "/V10/acct/INBOX.mbox", attachments, attachment, home + "/Applications", app, app + "/share",
              app + "/share/locale", french, french + "/Main.strings"},
             homeBytes},
            {"large and old",
             [&] {
                 // Paths are collected from all four categories, but the size is read from the
                 // first, where own.bin's 200 MiB is expected.
                 std::vector<Category> categories = ModuleInfo::scanLargeAndOldFile(std::vector<Category>(4), {}, {});
                 Found found;
                 for (const Category& c : categories)
                     for (const FolderInfoPtr& node : c.files) found.paths.insert(node->url);
                 found.bytes = categories[0].size;
                 return found;
             },
             {own},
             200 * kMiB},
            {"mail attachments",
             [&] {
                 Category c;
                 c.type = "Mail";
                 c.url = FolderUrl(FileUrl::fromPath(store + "/"));
                 ModuleInfo::scanMailAttachments(c, {}, {});
                 return ofNodes(c.files, c.size);
             },
             {attachment},
             100},
            {"localization",
             [&] {
                 LanguageInfo::NameSet removable;
                 // Both names are removable, so de.lproj is absent from the expected result
                 // because it is a mount point and not because of its name.
                 removable.names = {"fr.lproj", "de.lproj"};
                 FolderInfoPtr node = LanguageInfo::calculateLanguage(app, removable);
                 return node ? ofNodes(node->children, node->size) : Found{};
             },
             {french},
             50},
            // A place that is itself a mount point.
            {"sizing a mount point", [&] { return Found{{}, FolderInfo::getFolderSize(mounted)}; }, {}, mountBytes},
            {"listing a mount point", [&] { return listing(mounted); },
             {mounted + "/photo.jpg", mounted + "/fr.lproj"}, mountBytes},
            {"deep walk of a mount point", [&] { return deepWalk(mounted); },
             {mounted + "/photo.jpg", mounted + "/fr.lproj", mounted + "/fr.lproj/Main.strings"}, mountBytes},
        };
        std::string problems;
        for (const Case& c : cases) {
            const Found found = c.run();
            // Run after each case so that work a scan left on the main queue is not carried into
            // the next one.
            platform::MainQueue::shared().drain();
            if (found.paths != c.paths) {
                problems += std::string(c.scan) + " listed";
                for (const std::string& p : found.paths) problems += " " + p;
                problems += "; ";
            }
            if (found.bytes != c.bytes)
                problems += std::string(c.scan) + " counted " + std::to_string(found.bytes) + "; ";
        }
        // No mount point lies inside another, so the order does not matter. The early returns skip
        // this step, and their mounts disappear with the child's namespace.
        for (const std::string& point : mountPoints) ::umount(point.c_str());
        return problems;
    });
    EXPECT_CHILD_OK(message);
}
