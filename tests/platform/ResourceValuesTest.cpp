/*
 * Checks the metadata record read for one path against real files, folders and links built in a
 * temporary folder. Most cases create an item, pin its date where the date matters, read it back
 * by path or through an open folder's descriptor, and compare the fields. Others feed the path and
 * date helpers directly, with inputs that a file system may refuse or cannot supply. A failed read
 * comes back as an empty value, so the cases assert that a value exists before they look inside
 * it.
 */
#include "platform/ResourceValues.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using platform::Icon;
using platform::ResourceValues;

namespace {

// Turns whole seconds since 1970 into a Date, so an expected value can be written as the same
// number that was given to setMtime.
platform::Date at(std::time_t when) { return platform::Date(std::chrono::seconds(when)); }

TEST(ResourceValues, RegularFile) {
    testsupport::TempDir dir;
    std::string path = dir.write("notes.txt", "12345");
    // Set after the write, because writing would move the date to the present.
    dir.setMtime("notes.txt", 1600000000);

    auto v = ResourceValues::read(path);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->localizedName, "notes.txt");
    EXPECT_EQ(v->path, path);
    EXPECT_EQ(v->fileSize, 5);
    EXPECT_EQ(v->modificationDate, at(1600000000));
    EXPECT_TRUE(v->isRegularFile);
    EXPECT_FALSE(v->isDirectory);
    EXPECT_FALSE(v->isSymbolicLink);
    EXPECT_FALSE(v->isHidden);
    EXPECT_FALSE(v->isPackage);
    EXPECT_EQ(v->effectiveIcon.kind, Icon::Kind::File);
}

TEST(ResourceValues, SparseFileReportsItsLength) {
    testsupport::TempDir dir;
    // 5 << 30 is 5,368,709,120 bytes, more than 32 bits can hold, so a size squeezed through a
    // 32-bit integer would show up here. The typed 5 makes the shift itself happen in 64 bits.
    std::string path = dir.writeSized("sparse.bin", std::int64_t{5} << 30);
    auto v = ResourceValues::read(path);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fileSize, std::int64_t{5} << 30);
}

TEST(ResourceValues, DirectoryHasNoSize) {
    testsupport::TempDir dir;
    std::string path = dir.mkdir("Folder.app");
    dir.write("Folder.app/inside", std::string(10000, 'x'));
    // Set last: creating an entry inside a folder updates the folder's own modification time.
    dir.setMtime("Folder.app", 1500000000);

    auto v = ResourceValues::read(path);
    ASSERT_TRUE(v);
    // No value at all, rather than 0, so a folder cannot be mistaken for an empty file.
    EXPECT_EQ(v->fileSize, std::nullopt);
    EXPECT_TRUE(v->isDirectory);
    EXPECT_FALSE(v->isRegularFile);
    EXPECT_FALSE(v->isPackage);  // no packages on Linux, whatever the name
    EXPECT_EQ(v->modificationDate, at(1500000000));
    EXPECT_EQ(v->effectiveIcon.kind, Icon::Kind::Folder);
    EXPECT_EQ(v->localizedName, "Folder.app");
}

TEST(ResourceValues, SymbolicLinkIsDescribedAsItself) {
    testsupport::TempDir dir;
    dir.mkdir("big");
    dir.writeSized("big/huge.bin", std::int64_t{1} << 30);
    dir.write("file.txt", "content");
    struct Case {
        const char* link;
        std::string target;
    };
    // The last target does not exist, so that link can only be read by not following it. For
    // "toFile" the expected size is 8, the length of "file.txt", although the file itself holds 7
    // bytes.
    const Case cases[] = {
        {"toFolder", dir / "big"},
        {"toFile", "file.txt"},
        {"dangling", dir / "missing"},
    };
    for (const Case& c : cases) {
        std::string path = dir.symlink(c.target, c.link);
        dir.setMtime(c.link, 1400000000);
        auto v = ResourceValues::read(path);
        ASSERT_TRUE(v) << c.link;
        EXPECT_TRUE(v->isSymbolicLink) << c.link;
        EXPECT_FALSE(v->isDirectory) << c.link;
        EXPECT_FALSE(v->isRegularFile) << c.link;
        // The link's own size: the length of the text it holds, not its target's.
        EXPECT_EQ(v->fileSize, static_cast<std::int64_t>(c.target.size())) << c.link;
        EXPECT_EQ(v->modificationDate, at(1400000000)) << c.link;
        EXPECT_EQ(v->localizedName, c.link);
        // Only rules out the folder icon, which following "toFolder" would give; the kind a link
        // does get is left open.
        EXPECT_NE(v->effectiveIcon.kind, Icon::Kind::Folder) << c.link;
    }
}

TEST(ResourceValues, HiddenNames) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        bool folder;
        bool hidden;
    };
    // Only a leading dot hides a name: "not.hidden" has its dot inside and stays visible, while
    // "..two dots" begins with one and is an ordinary name, unlike "..".
    const Case cases[] = {
        {".hidden", false, true},
        {".config", true, true},
        {"visible", false, false},
        {"not.hidden", false, false},
        {"..two dots", false, true},
    };
    for (const Case& c : cases) {
        std::string path = c.folder ? dir.mkdir(c.name) : dir.write(c.name);
        auto v = ResourceValues::read(path);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->isHidden, c.hidden) << c.name;
    }
    // A trailing "/" still names the folder.
    auto v = ResourceValues::read(dir / ".config/");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isHidden);
    EXPECT_EQ(v->localizedName, ".config");
}

TEST(ResourceValues, MissingItemIsNoValue) {
    testsupport::TempDir dir;
    // Cleared first, so the ENOENT below can only come from this read and not from an earlier
    // call.
    errno = 0;
    EXPECT_FALSE(ResourceValues::read(dir / "missing"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ResourceValues::read(""));
}

TEST(ResourceValues, ReadAtAnOpenFolder) {
    testsupport::TempDir dir;
    dir.write("sub/item", "abc");
    dir.symlink("item", "sub/link");
    int fd = ::open((dir / "sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The item is looked up by name in the open folder. The third argument is only carried into
    // the result as its path and plays no part in the lookup.
    auto item = ResourceValues::readAt(fd, "item", "/shown/as/item");
    // The link points at the item beside it, so following it would have found a regular file.
    auto link = ResourceValues::readAt(fd, "link", "/shown/as/link");
    auto missing = ResourceValues::readAt(fd, "missing", "/shown/as/missing");
    ::close(fd);
    // The assertions wait until the descriptor is closed, as a failing ASSERT returns from the
    // test at once and would leave it open.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileSize, 3);
    EXPECT_EQ(item->path, "/shown/as/item");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_FALSE(missing);
}

TEST(ResourceValues, LastPathComponent) {
    struct Case {
        const char* path;
        const char* last;
    };
    // Trailing slashes are ignored, a path of slashes alone gives "/", and the empty path gives an
    // empty name. "#" and "%" are ordinary characters here, not URL syntax.
    const Case cases[] = {
        {"/a/b/c", "c"}, {"/a/b/c/", "c"}, {"/a//", "a"}, {"/", "/"}, {"//", "/"},
        {"name", "name"}, {"name/", "name"}, {"/a b/#c%", "#c%"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::lastPathComponent(c.path), c.last) << '"' << c.path << '"';
}

}  // namespace

namespace {

// Dates far from 1970 keep their side of now: clamped to what a date holds, never wrapped.
TEST(ResourceValues, DatesFarFrom1970AreClampedNotWrapped) {
    testsupport::TempDir dir;
    const std::string file = dir.write("far");
    // Each case asks only on which side of this moment its date falls, which holds however far the
    // clamp pulls the date in.
    const platform::Date now = std::chrono::system_clock::now();
    struct Case {
        std::int64_t seconds;
        bool future;
    };
    // A 64-bit count of nanoseconds reaches about 292 years either side of 1970, so the first and
    // third rows already lie outside it. The other two would overflow as soon as the seconds were
    // multiplied by a billion.
    const Case cases[] = {
        {10'413'792'000, true},           // the year 2300
        {INT64_MAX / 2, true},            // far beyond
        {-15'000'000'000, false},         // the year 1494
        {-(INT64_MAX / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The first entry is the access time and the second the modification time; both get the
        // same date.
        struct timespec times[2] = {{static_cast<time_t>(c.seconds), 0}, {static_cast<time_t>(c.seconds), 0}};
        if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
            // The file system may refuse such a date; the conversion alone still holds.
            platform::Date d = platform::dateFromFileTime(c.seconds, 0);
            EXPECT_EQ(d > now, c.future);
            continue;
        }
        auto v = ResourceValues::read(file);
        ASSERT_TRUE(v && v->modificationDate);
        EXPECT_EQ(*v->modificationDate > now, c.future);
        // A date that was clamped is still a date: never the "no date" value.
        EXPECT_GT(*v->modificationDate, platform::Date::min());
        // As the file system kept it (it may hold a narrower range than was asked for).
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_EQ(*v->modificationDate, platform::dateFromFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
    }
    // An ordinary date keeps its nanoseconds. The largest input must land exactly on the upper
    // bound, even with a fraction still to be added.
    EXPECT_EQ(platform::dateFromFileTime(1'600'000'000, 500), at(1'600'000'000) + std::chrono::nanoseconds(500));
    EXPECT_EQ(platform::dateFromFileTime(INT64_MAX, 999'999'999), platform::Date::max());
}

TEST(PathName, TrailingSlashesAreTrimmedOnce) {
    // A path made only of slashes keeps one, since dropping it would turn the root folder into the
    // empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/", "/a/b"}, {"/a/b///", "/a/b"}, {"/", "/"}, {"///", "/"}, {"", ""}, {"a", "a"}, {"a/", "a"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::withoutTrailingSlashes(in), out) << '"' << in << '"';
}

}  // namespace
