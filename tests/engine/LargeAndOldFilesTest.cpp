/*
 * Fills temporary home folders with files of chosen sizes and ages, scans them and checks which
 * categories list each file. Categories go by position: 0 and 1 sort by size, 2 and 3 by age, and
 * 4 must come back untouched. A Home has to exist before scan() is called, as it decides which
 * folder is scanned. scan() collects the lists and reports into one Scan, which urls(), placesOf()
 * and expectConsistent() then examine. The last test scans a very deep chain in a child process
 * with limited memory.
 */
#include "engine/FolderInfo.h"
#include "engine/LanguageInfo.h"
#include "engine/ModuleInfo.h"
#include "platform/Dispatch.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using engine::Category;
using engine::FolderInfo;
using engine::FolderInfoPtr;
using engine::ModuleInfo;
using testsupport::TempDir;

namespace {

constexpr std::time_t kDay = 86400;
constexpr std::int64_t kMiB = 1024 * 1024;

// A home folder for one test, with files of given sizes and ages.
class Home {
public:
    Home() : scoped_(dir_.path()) {}
    const TempDir& dir() const { return dir_; }
    std::string file(const std::string& relative, std::int64_t size, std::time_t daysOld) const {
        std::string path = dir_.writeSized(relative, size);
        // The date is set after the file is written, because writing gives it the current time. A
        // larger daysOld means an older file.
        dir_.setMtime(relative, std::time(nullptr) - daysOld * kDay);
        return path;
    }

private:
    // Members are built in the order they are declared, and scoped_ takes its path from dir_, so
    // dir_ must stay first. It is also destroyed last.
    TempDir dir_;
    testsupport::ScopedHome scoped_;
};

std::vector<Category> moduleCategories() {
    std::vector<Category> categories(5);
    const char* titles[] = {"Large", "Medium", "Year", "Month", "Other"};
    for (std::size_t i = 0; i < categories.size(); ++i) categories[i].title = titles[i];
    // The size and the node here stand for contents that a scan has to hand back as they are, so
    // the tests can tell if category 4 was touched.
    categories[4].size = 77;
    categories[4].files.push_back(FolderInfo::make({.name = "kept"}));
    return categories;
}

struct Scan {
    std::vector<Category> categories;
    std::vector<std::pair<std::string, std::int64_t>> progress;
    // The sum of all steps reported, which comes to 1 for a whole scan.
    float percent = 0;
};

Scan scan(std::vector<Category> categories = moduleCategories()) {
    Scan s;
    s.categories = ModuleInfo::scanLargeAndOldFile(
        std::move(categories), [&s](const std::string& p, std::int64_t b) { s.progress.emplace_back(p, b); },
        [&s](float f) { s.percent += f; });
    // The callbacks write into the local s by reference. Draining the queue here lets reports
    // waiting on it arrive before the result is returned.
    platform::MainQueue::shared().drain();
    return s;
}

// A set hides order and duplicates, so a test that cares about a file listed twice must also
// compare the number of nodes.
std::set<std::string> urls(const Category& c) {
    std::set<std::string> out;
    for (const FolderInfoPtr& f : c.files) out.insert(f->url);
    return out;
}

// Which of categories 0 to 3 hold the path.
std::vector<int> placesOf(const Scan& s, const std::string& path) {
    std::vector<int> in;
    for (int i = 0; i < 4; ++i)
        if (urls(s.categories[i]).count(path)) in.push_back(i);
    return in;
}

// The rules each scanned list keeps: an index equal to the position in its own list, nothing
// checked, no children, and a category size equal to the sum of its files.
void expectConsistent(const Category& c) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        EXPECT_EQ(c.files[i]->findex, static_cast<std::int64_t>(i)) << c.title;
        EXPECT_EQ(c.files[i]->checked, 0);
        EXPECT_TRUE(c.files[i]->children.empty());
        total += c.files[i]->size;
    }
    EXPECT_EQ(c.size, total) << c.title;
}

}  // namespace

TEST(LargeAndOldFiles, SortsFilesBySizeAndAgeAtEveryBoundary) {
    Home home;
    struct Case {
        const char* name;
        std::int64_t size;
        std::time_t daysOld;
        std::vector<int> categories;
    };
    // Both size limits are exclusive: a file of exactly MIN_FILE_SIZE is in no size category, and
    // one of exactly LARGE_FILE_SIZE is still in 1. Age is judged apart from size, so 150 MiB at
    // 400 days is in 0 and 2, and a single byte at 31 days is in 3. The age categories do not
    // overlap: 364 days is in 3 only, 366 days in 2 only.
    const Case cases[] = {
        {"large-recent", 200 * kMiB, 1, {0}},
        {"medium-two-years", 10 * kMiB, 730, {1, 2}},
        {"small-40-days", 1024, 40, {3}},
        {"small-10-days", 1024, 10, {}},
        {"exactly-min", ModuleInfo::MIN_FILE_SIZE, 1, {}},
        {"just-over-min", ModuleInfo::MIN_FILE_SIZE + 1, 1, {1}},
        {"exactly-large", ModuleInfo::LARGE_FILE_SIZE, 1, {1}},
        {"just-over-large", ModuleInfo::LARGE_FILE_SIZE + 1, 1, {0}},
        {"large-400-days", 150 * kMiB, 400, {0, 2}},
        {"small-29-days", 1, 29, {}},
        {"small-31-days", 1, 31, {3}},
        {"small-364-days", 1, 364, {3}},
        {"small-366-days", 1, 366, {2}},
    };
    for (const Case& c : cases) home.file(std::string("files/") + c.name, c.size, c.daysOld);
    // Before 1970: the oldest date a file can carry here counts like any old one.
    home.dir().writeSized("files/before-1970", 1);
    home.dir().setMtime("files/before-1970", -100 * kDay);

    Scan s = scan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placesOf(s, home.dir() / "files/" + c.name), c.categories);
    }
    EXPECT_EQ(placesOf(s, home.dir() / "files/before-1970"), (std::vector<int>{2}));
    for (int i = 0; i < 4; ++i) expectConsistent(s.categories[i]);
    EXPECT_FLOAT_EQ(s.percent, 1.0f);
    // The further category comes back as it went in.
    EXPECT_EQ(s.categories[4].size, 77);
    ASSERT_EQ(s.categories[4].files.size(), 1u);
    EXPECT_EQ(s.categories[4].files[0]->name, "kept");
}

TEST(LargeAndOldFiles, AFileInADateAndASizeCategoryIsTwoDistinctNodes) {
    Home home;
    std::string path = home.file("old-medium", 10 * kMiB, 730);
    std::string alone = home.file("recent-large", 200 * kMiB, 1);
    // With a second old file in category 2, the wanted one may be at either index there, so it is
    // looked up by its path.
    home.file("a-second-old-one", 1, 800);

    Scan s = scan();
    ASSERT_EQ(s.categories[1].files.size(), 1u);
    ASSERT_EQ(s.categories[2].files.size(), 2u);
    FolderInfoPtr inSize = s.categories[1].files[0];
    auto inDate = std::find_if(s.categories[2].files.begin(), s.categories[2].files.end(),
                               [&](const FolderInfoPtr& f) { return f->url == path; });
    ASSERT_NE(inDate, s.categories[2].files.end());
    EXPECT_NE(inSize.get(), inDate->get());
    EXPECT_EQ(inSize->findex, 0);
    EXPECT_EQ(inSize->name, (*inDate)->name);
    EXPECT_EQ(inSize->size, (*inDate)->size);
    EXPECT_EQ(inSize->date, (*inDate)->date);
    EXPECT_EQ(inSize->color, (*inDate)->color);
    EXPECT_EQ(inSize->icon, (*inDate)->icon);
    // The two nodes share values but not state: marking the file in the size list must not mark it
    // in the date list.
    inSize->checked = 1;
    EXPECT_EQ((*inDate)->checked, 0);
    ASSERT_EQ(s.categories[0].files.size(), 1u);
    EXPECT_EQ(s.categories[0].files[0]->url, alone);
    EXPECT_EQ(s.categories[0].files[0]->findex, 0);
}

TEST(LargeAndOldFiles, TheHomeLibraryAndAnythingNamedLikeItThereIsNotVisited) {
    Home home;
    home.file("Library/Caches/huge", 200 * kMiB, 1);
    home.file("LibraryOld/huge", 200 * kMiB, 1);
    home.file("Library.bak/huge", 200 * kMiB, 1);
    std::string elsewhere = home.file("Documents/Library/huge", 200 * kMiB, 1);

    Scan s = scan();
    // Only the top level of the home is affected: a Library folder deeper down, as in Documents,
    // is scanned like any other.
    EXPECT_EQ(urls(s.categories[0]), (std::set<std::string>{elsewhere}));
    // The text searched for is the home path followed by /Library, so it catches all three skipped
    // folders, while the path in Documents does not contain it.
    for (const auto& [path, bytes] : s.progress) EXPECT_EQ(path.find(home.dir() / "Library"), std::string::npos) << path;
}

TEST(LargeAndOldFiles, ArchivesPassWholeButAFolderNamedLikeOneIsWalked) {
    Home home;
    std::string small = home.file("small.zip", 10, 1);
    std::string bigOld = home.file("big.zip", 200 * kMiB, 800);
    std::string inside = home.file("folder.zip/inside", 200 * kMiB, 1);

    Scan s = scan();
    // The small recent archive is listed by the walk (its report) but fits no category.
    EXPECT_NE(std::find(s.progress.begin(), s.progress.end(), std::make_pair(small, std::int64_t{10})),
              s.progress.end());
    EXPECT_TRUE(placesOf(s, small).empty());
    // The archive is 200 MiB and 800 days old, so it is listed once by size and once by age.
    EXPECT_EQ(placesOf(s, bigOld), (std::vector<int>{0, 2}));
    // The folder itself is no item: what is in it is measured and listed.
    EXPECT_EQ(placesOf(s, home.dir() / "folder.zip"), std::vector<int>{});
    EXPECT_EQ(placesOf(s, inside), (std::vector<int>{0}));
    for (const auto& [path, bytes] : s.progress) EXPECT_NE(path, home.dir() / "folder.zip");
}

TEST(LargeAndOldFiles, HiddenItemsAndLinkedFoldersAreNotVisited) {
    TempDir outside;
    // This file lies outside the home and can be reached only through the link made below.
    outside.writeSized("outside-huge", 200 * kMiB);
    Home home;
    home.file(".hidden-huge", 200 * kMiB, 1);
    home.file(".cache/huge", 200 * kMiB, 1);
    home.dir().symlink(outside.path(), "linked");

    Scan s = scan();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.categories[i].files.empty()) << i;
}

TEST(LargeAndOldFiles, ScanningTwiceGivesTheSameListsAndAnEmptyHomeGivesEmptyOnes) {
    Home home;
    std::vector<Category> first = scan().categories;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(first[i].files.empty());
        EXPECT_EQ(first[i].size, 0);
    }

    home.file("a", 200 * kMiB, 800);
    home.file("b/c", 1, 40);
    std::vector<Category> once = scan().categories;
    // The second scan starts from lists that are already filled. They must be replaced and not
    // added to, and as the sets of paths would not show a doubled entry, the counts and sizes are
    // compared too.
    std::vector<Category> twice = scan(once).categories;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(urls(twice[i]), urls(once[i])) << i;
        EXPECT_EQ(twice[i].files.size(), once[i].files.size()) << i;
        EXPECT_EQ(twice[i].size, once[i].size) << i;
    }
    EXPECT_EQ(once[0].size, 200 * kMiB);
    // The file "a" is both large and over a year old, so its 200 MiB count in full in both
    // categories.
    EXPECT_EQ(once[2].size, 200 * kMiB);
    EXPECT_EQ(once[3].size, 1);
}

namespace {

// A chain of `levels` folders named "d" below `top`, with one large file at the bottom;
// returns the file's path, or an empty one when the chain could not be made.
std::string makeChain(const std::string& top, int levels, std::int64_t fileSize) {
    // Each level is made and opened relative to the folder above it. At 60,000 levels the path has
    // more than 120,000 characters, far over what a single system call takes.
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = top;
    path.reserve(top.size() + 2 * static_cast<std::size_t>(levels) + 8);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // A failure to make or to open the folder gives -1 and ends the loop. The parent is closed
        // either way, so the chain never holds more than two descriptors at once.
        const int next = ::mkdirat(fd, "d", 0755) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = next;
        path += "/d";
    }
    if (fd < 0) return {};
    const int file = ::openat(fd, "bottom.bin", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    // Setting the length gives the file its size without writing any data.
    const bool made = file >= 0 && ::ftruncate(file, fileSize) == 0;
    if (file >= 0) ::close(file);
    ::close(fd);
    return made ? path + "/bottom.bin" : std::string();
}

// Takes such a chain down from the top, each step a rename of two short paths, since its
// paths are longer than the tools that remove trees can take.
void removeChain(const std::string& top) {
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::unlinkat(fd, "d/bottom.bin", 0);
    // For d/d/d, the second folder is moved out as "next", the emptied first one is removed, and
    // "next" becomes the new "d", one level shorter. The loop ends when there is no d/d left.
    // Failed unlinks are ignored, so this also clears a chain that was only partly made.
    while (::renameat(fd, "d/d", fd, "next") == 0) {
        ::unlinkat(fd, "d/bottom.bin", 0);
        ::unlinkat(fd, "d", AT_REMOVEDIR);
        ::renameat(fd, "next", fd, "d");
    }
    ::unlinkat(fd, "d", AT_REMOVEDIR);
    ::close(fd);
}

}  // namespace

// The walks' memory grows with the depth of a folder chain, not with its square: a chain of
// 60,000 folders is scanned in a process that may map 1 GB at most.
TEST(LargeAndOldFiles, AVeryDeepChainIsScannedInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer maps more than the limit by itself";
#endif
    Home home;
    const std::string top = home.dir().mkdir("chain");
    const std::string bottom = makeChain(top, 60000, 200 * kMiB);
    if (bottom.empty()) {
        removeChain(top);
        GTEST_SKIP() << "cannot make a chain of 60,000 folders here";
    }
    // The limit on the address space holds for a whole process and cannot be raised again without
    // privilege, so it is set in a child that ends with the check.
    std::string message = testsupport::ForkedChild::run([&]() -> std::string {
        struct rlimit limit {1ul << 30, 1ul << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return "SKIP cannot limit the address space";
        // Running out of memory is turned into a message, so the failure names its cause.
        try {
            Scan s = scan();
            if (urls(s.categories[0]) != std::set<std::string>{bottom}) return "the file at the bottom was not listed";
            if (s.categories[0].size != 200 * kMiB) return "sized " + std::to_string(s.categories[0].size);
            // The folder sizing and the walk on the caller's thread go as deep in as little.
            if (FolderInfo::getFolderSize(top) != 200 * kMiB) return "the folder sizing missed the file";
            std::size_t items = 0;
            engine::LanguageInfo::iterateDirectory(top, [&items](platform::WalkEntry&) {
                ++items;
                return platform::WalkAction::Continue;
            });
            // 60,000 folders and the file at the bottom; the top folder itself is not among the
            // items.
            if (items != 60001) return "the sequential walk met " + std::to_string(items) + " items";
        } catch (const std::bad_alloc&) {
            return "out of memory";
        }
        return {};
    });
    // The chain is taken down before the outcome is looked at, so that it is gone when home cleans
    // up its folder.
    removeChain(top);
    EXPECT_CHILD_OK(message);
}
