#include "platform/ResourceValues.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using platform::Icon;
using platform::ResourceValues;

namespace {

platform::Date at(std::time_t when) { return platform::Date(std::chrono::seconds(when)); }

TEST(ResourceValues, RegularFile) {
    testsupport::TempDir dir;
    std::string path = dir.write("notes.txt", "12345");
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
    std::string path = dir.writeSized("sparse.bin", std::int64_t{5} << 30);
    auto v = ResourceValues::read(path);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fileSize, std::int64_t{5} << 30);
}

TEST(ResourceValues, DirectoryHasNoSize) {
    testsupport::TempDir dir;
    std::string path = dir.mkdir("Folder.app");
    dir.write("Folder.app/inside", std::string(10000, 'x'));
    dir.setMtime("Folder.app", 1500000000);

    auto v = ResourceValues::read(path);
    ASSERT_TRUE(v);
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
    auto item = ResourceValues::readAt(fd, "item", "/shown/as/item");
    auto link = ResourceValues::readAt(fd, "link", "/shown/as/link");
    auto missing = ResourceValues::readAt(fd, "missing", "/shown/as/missing");
    ::close(fd);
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
    const Case cases[] = {
        {"/a/b/c", "c"}, {"/a/b/c/", "c"}, {"/a//", "a"}, {"/", "/"}, {"//", "/"},
        {"name", "name"}, {"name/", "name"}, {"/a b/#c%", "#c%"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::lastPathComponent(c.path), c.last) << '"' << c.path << '"';
}

}  // namespace
