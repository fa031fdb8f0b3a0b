/*
 * Holds ParallelWalk to the results of a plain DirectoryWalker walk: the same items in the same
 * order, the same treatment of links and mounts, and byte totals that match what the fixtures
 * wrote. Two helpers, sequential() and parallel(), reduce both walks to vectors of Item that can
 * be compared directly. Tests that change the descriptor limit, the mounts or the user do so in a
 * forked child, so the test process keeps its own state, and hand their findings back as text. An
 * empty text means that nothing was wrong.
 */
#include "platform/DescriptorBudget.h"
#include "platform/DirectoryWalker.h"
#include "platform/ParallelWalk.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DirectoryWalker;
using platform::ParallelWalk;
using platform::WalkAction;
using platform::WalkEntry;
using platform::WalkOptions;
using platform::WalkRecord;
using platform::WalkSink;
using testsupport::ForkedChild;
using testsupport::TempDir;

namespace {

// The return value is the number of bytes in the tree, which the size test uses as its expected
// sum.
std::int64_t makeTree(const TempDir& dir, const std::string& top, int files) { return dir.randomTree(top, files); }

struct Item {
    std::string path;
    int level;
    bool operator==(const Item&) const = default;
};

// Lets a failed comparison print items in readable form, such as "/t/tree/a @1".
std::ostream& operator<<(std::ostream& os, const Item& i) { return os << i.path << " @" << i.level; }

// The items in the order one thread walking alone meets them, skipping the folders a rule
// leaves out.
std::vector<Item> sequential(const std::string& root, const WalkOptions& options,
                             const std::function<bool(const std::string&)>& skip) {
    std::vector<Item> items;
    DirectoryWalker::walk(root, options, [&](WalkEntry& e) {
        // Recorded before the rule is asked, so a folder that is left out still appears itself and
        // only its contents are missing. parallel() emits its record before asking for the same
        // reason.
        items.push_back({e.path(), e.level()});
        return skip(e.path()) ? WalkAction::SkipDescendants : WalkAction::Continue;
    });
    return items;
}

// Runs the ordered walk with two callbacks: the first makes a record for each entry, the second
// receives the records in their final order. Only the second touches items, and it does so without
// a lock, so it relies on deliveries coming one at a time. The skip rule is called from the first
// and should depend on nothing but the path, or the two kinds of walk could disagree.
std::vector<Item> parallel(const std::string& root, const WalkOptions& options,
                           const std::function<bool(const std::string&)>& skip, ParallelWalk::Result* result = nullptr) {
    std::vector<Item> items;
    ParallelWalk::Result r = ParallelWalk::ordered(
        root, options,
        [&](WalkEntry& e, WalkSink& sink) {
            WalkRecord record;
            // The record carries its item without the type, so the cast in the delivery callback
            // has to name the same type as here; nothing checks it.
            record.item = std::make_shared<std::string>(e.path());
            record.level = e.level();
            sink.emit(std::move(record));
            return skip(e.path()) ? WalkAction::SkipDescendants : WalkAction::Continue;
        },
        [&](WalkRecord& record) {
            items.push_back({*std::static_pointer_cast<std::string>(record.item), record.level});
            return true;
        });
    if (result) *result = r;
    return items;
}

TEST(ParallelWalk, DeliversItemsInTheOrderOfASequentialWalk) {
    TempDir dir;
    makeTree(dir, "tree", 4000);
    const std::string root = dir / "tree";
    // The choice follows from the length of the path alone, so both walks leave out the same
    // folders however the threads are timed.
    auto skipSome = [](const std::string& path) { return path.size() % 7 == 0; };
    auto none = [](const std::string&) { return false; };
    WalkOptions hiddenOut;
    hiddenOut.skipHidden = true;
    for (const WalkOptions& options : {WalkOptions{}, hiddenOut}) {
        // The two lambdas have different types; wrapping both in std::function gives the list the
        // one element type it needs.
        for (const auto& skip : {std::function<bool(const std::string&)>(none), std::function<bool(const std::string&)>(skipSome)}) {
            const std::vector<Item> expected = sequential(root, options, skip);
            // Guards the comparison from passing on a tree with hardly anything in it.
            ASSERT_GT(expected.size(), 500u);
            // Repeated because thread timing differs between runs, and an ordering mistake may
            // show in only some of them.
            for (int run = 0; run < 3; ++run) EXPECT_EQ(parallel(root, options, skip), expected) << "run " << run;
        }
    }
}

TEST(ParallelWalk, StoppingDeliversNothingAfterTheStop) {
    TempDir dir;
    makeTree(dir, "tree", 2000);
    const std::vector<Item> all = sequential(dir / "tree", {}, [](const std::string&) { return false; });
    std::vector<Item> seen;
    ParallelWalk::ordered(
        dir / "tree", {},
        [](WalkEntry& e, WalkSink& sink) {
            WalkRecord record;
            record.item = std::make_shared<std::string>(e.path());
            record.level = e.level();
            sink.emit(std::move(record));
            return WalkAction::Continue;
        },
        [&](WalkRecord& record) {
            seen.push_back({*std::static_pointer_cast<std::string>(record.item), record.level});
            // The 499th item still returns true and the 500th returns false. That one has already
            // been stored, so exactly 500 are expected, and a single delivery too many would make
            // the vectors differ. The number here and the one in the comparison belong together.
            return seen.size() < 500;
        });
    EXPECT_EQ(seen, std::vector<Item>(all.begin(), all.begin() + 500));
}

TEST(ParallelWalk, SizeCountsEveryItemAndLinksAsThemselves) {
    TempDir outside;
    outside.writeSized("big", 1 << 20);
    TempDir dir;
    const std::int64_t bytes = makeTree(dir, "tree", 3000);
    const std::string link = dir.symlink(outside.path(), "tree/out");
    // A symbolic link's own size is the length of the path it holds. Following the link instead
    // would bring in the 1048576 bytes of the file behind it.
    const std::int64_t linkSize = static_cast<std::int64_t>(outside.path().size());
    ParallelWalk::Result r = ParallelWalk::size(dir / "tree");
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.unreadable, 0u);
    EXPECT_EQ(r.bytes, bytes + linkSize);
    EXPECT_FALSE(ParallelWalk::size(dir / "missing").opened);
}

TEST(ParallelWalk, LinksBelowTheRootAreNeverEntered) {
    TempDir outside;
    outside.writeSized("secret", 3);
    TempDir dir;
    dir.writeSized("root/a/file", 1);
    dir.symlink(outside.path(), "root/a/linkOut");
    dir.symlink(dir / "root/a", "root/linkIn");
    std::vector<Item> seen = parallel(dir / "root", {}, [](const std::string&) { return false; });
    std::vector<std::string> paths;
    for (const Item& i : seen) paths.push_back(i.path.substr(dir.path().size() + 1));
    // The listing order is up to the file system, and this test is about which items appear, not
    // about their order.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"root/a", "root/a/file", "root/a/linkOut", "root/linkIn"}));
    // A root that is a link is followed unless the walk says not to.
    std::string rootLink = dir.symlink(dir / "root", "rootLink");
    EXPECT_EQ(parallel(rootLink, {}, [](const std::string&) { return false; }).size(), 4u);
    WalkOptions noFollow;
    noFollow.followRootLink = false;
    ParallelWalk::Result r;
    parallel(rootLink, noFollow, [](const std::string&) { return false; }, &r);
    EXPECT_FALSE(r.opened);
}

// A file system mounted below the root is neither shown nor entered by any walk; walked from
// its own mount point it is walked as usual.
TEST(ParallelWalk, MountedFileSystemsBelowTheRootAreNotWalked) {
    TempDir dir;
    dir.writeSized("root/own", 5);
    const std::string mountPoint = dir.mkdir("root/mnt");
    // More mount points than the walks may hold folders open ahead: some are met unopened.
    dir.writeSized("many/own", 3);
    std::vector<std::string> many;
    // Leaves 81 entries in the folder: the file, 40 future mount points and 40 ordinary folders.
    // The 80 folders alone outnumber the 64 descriptors the child allows itself later.
    for (int i = 0; i < 40; ++i) {
        many.push_back(dir.mkdir("many/m" + std::to_string(i)));
        dir.mkdir("many/p" + std::to_string(i));  // held open until the folder is read
    }
    std::string message = ForkedChild::run([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("dustpan-test", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
            return "SKIP cannot mount a file system here";
        // The file is given its length without any data being written, so the 7 bytes expected
        // below are the file's length and not the space it takes up.
        int fd = ::open((mountPoint + "/inside").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, 7) != 0) return "cannot write into the mount";
        ::close(fd);
        // Each bind mount shows the same small file system again. If they were entered, "many"
        // would come to 3 + 40 * 7 = 283 bytes instead of 3.
        for (const std::string& point : many)
            if (::mount(mountPoint.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) return "cannot bind-mount";
        struct rlimit limit {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot lower the descriptor limit";
        auto none = [](const std::string&) { return false; };
        // Sizing takes no options, so the shallow row expects the same bytes as the full one; its
        // only countable file lies directly below the root.
        auto walked = [&](const std::string& root, const WalkOptions& options) {
            return std::tuple{sequential(root, options, none).size(), parallel(root, options, none).size(),
                              ParallelWalk::size(root).bytes};
        };
        WalkOptions shallow;
        shallow.shallow = true;
        std::string problems;
        // For "many" the 41 items are its own file and the 40 ordinary folders, with the mount
        // points absent. The row that starts at the mount point shows that a file system is left
        // out only when it is met below the root.
        for (const auto& [root, options, items, bytes] :
             {std::tuple{dir / "root", WalkOptions{}, std::size_t{1}, std::int64_t{5}},
              std::tuple{dir / "root", shallow, std::size_t{1}, std::int64_t{5}},
              std::tuple{mountPoint, WalkOptions{}, std::size_t{1}, std::int64_t{7}},
              std::tuple{dir / "many", WalkOptions{}, std::size_t{41}, std::int64_t{3}}}) {
            const auto [seen, ordered, sized] = walked(root, options);
            if (seen != items || ordered != items || sized != bytes)
                problems += root + (options.shallow ? " shallow" : "") + ": " + std::to_string(seen) + " and " +
                            std::to_string(ordered) + " items, " + std::to_string(sized) + " bytes; ";
        }
        for (const std::string& point : many) ::umount(point.c_str());
        ::umount(mountPoint.c_str());
        return problems;
    });
    EXPECT_CHILD_OK(message);
}

// Builds a chain of folders `levels` deep, each with a file of one byte, and with a side
// folder at every level when wide, so that many folders wait at once.
std::int64_t makeDeep(const std::string& root, int levels, bool wide) {
    // Goes down from descriptor to descriptor with names of one letter, so no path grows with the
    // depth and at most three descriptors are open at once. The result counts the files written,
    // which is also their total in bytes. If a step fails, the loop ends early or the count stays
    // short, and the caller's assertion notices.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::int64_t items = 0;
    for (int i = 0; i < levels && fd >= 0; ++i) {
        int file = ::openat(fd, "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (file >= 0 && ::write(file, "x", 1) == 1) ++items;
        if (file >= 0) ::close(file);
        if (wide && ::mkdirat(fd, "b", 0755) == 0) {
            int side = ::openat(fd, "b", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int inner = side >= 0 ? ::openat(side, "g", O_CREAT | O_WRONLY | O_CLOEXEC, 0644) : -1;
            if (inner >= 0 && ::write(inner, "y", 1) == 1) ++items;
            if (inner >= 0) ::close(inner);
            if (side >= 0) ::close(side);
        }
        ::mkdirat(fd, "a", 0755);
        int next = ::openat(fd, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0) ::close(fd);
    return items;
}

TEST(ParallelWalk, AnyDepthAtTheUsualDescriptorLimit) {
    TempDir dir;
    const std::string chain = dir.mkdir("chain");
    const std::string wide = dir.mkdir("wide");
    const std::int64_t chainBytes = makeDeep(chain, 1500, false);
    const std::int64_t wideBytes = makeDeep(wide, 1500, true);
    ASSERT_EQ(chainBytes, 1500);
    ASSERT_EQ(wideBytes, 3000);
    std::string message = ForkedChild::run([&]() -> std::string {
        // Lower than the 1500 levels of the fixtures, so a walk cannot keep open all the folders
        // on the way to the bottom.
        struct rlimit limit {1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "SKIP cannot set the descriptor limit";
        std::string problems;
        // Each level adds one folder to the chain and two to the wide tree. With one byte per
        // file, bytes plus folders is the number of items: 1500 + 1500 = 3000 for the chain and
        // 3000 + 3000 = 6000 for the wide tree.
        for (const auto& [root, bytes, folders] :
             {std::tuple{chain, chainBytes, std::int64_t{1500}}, std::tuple{wide, wideBytes, std::int64_t{3000}}}) {
            // The walks report a folder they cannot read on standard output, so on these fully
            // readable trees any output counts as a problem.
            testing::internal::CaptureStdout();
            ParallelWalk::Result sized = ParallelWalk::size(root);
            std::int64_t seen = 0;
            DirectoryWalker::walk(root, {}, [&](WalkEntry&) {
                ++seen;
                return WalkAction::Continue;
            });
            std::int64_t ordered = static_cast<std::int64_t>(parallel(root, {}, [](const std::string&) { return false; }).size());
            std::string printed = testing::internal::GetCapturedStdout();
            if (sized.bytes != bytes || sized.unreadable != 0) problems += root + " sized " + std::to_string(sized.bytes) + "; ";
            if (seen != bytes + folders) problems += root + " walked " + std::to_string(seen) + "; ";
            if (ordered != bytes + folders) problems += root + " ordered " + std::to_string(ordered) + "; ";
            if (!printed.empty()) problems += "printed " + printed.substr(0, 200);
        }
        return problems;
    });
    EXPECT_CHILD_OK(message);
    // The fixture is deeper than a path may be long for some tools: take it down by hand.
    for (const std::string& root : {chain, wide}) {
        // Collects the paths first and removes them afterwards, so that the walk does not read
        // folders while they are being emptied. A folder comes before its contents in the list;
        // going through it backwards finds each folder already empty, as remove() requires.
        std::vector<std::string> paths;
        DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
            paths.push_back(e.path());
            return WalkAction::Continue;
        });
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) ::remove(it->c_str());
    }
}

TEST(ParallelWalk, UnreadableFoldersAreReportedAndCounted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that an ordinary user cannot read";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.writeSized("tree/open/a", 3);
    dir.writeSized("tree/locked/secret", 100);
    const std::string locked = dir / "tree/locked";
    ::chmod(locked.c_str(), 0700);
    std::string message = ForkedChild::runUnprivileged([&]() -> std::string {
        // The output must equal this single line, so a walk that reported the folder twice, or not
        // at all, fails as well.
        const std::string line = ParallelWalk::unreadableLine(locked, EACCES) + "\n";
        testing::internal::CaptureStdout();
        ParallelWalk::Result sized = ParallelWalk::size(dir / "tree");
        std::string printed = testing::internal::GetCapturedStdout();
        // Checked only after the capture has been ended, since Google Test allows one capture of
        // standard output at a time.
        if (!sized.opened) return "SKIP uid 65534 cannot reach the temporary folder";
        // Only the 3 bytes of open/a are counted; the 100 bytes in the locked folder stay out of
        // the sum and show up as one unreadable folder.
        if (sized.bytes != 3 || sized.unreadable != 1) return "sized " + std::to_string(sized.bytes);
        if (printed != line) return "sizing printed: " + printed;

        testing::internal::CaptureStdout();
        ParallelWalk::Result walked;
        std::vector<Item> seen = parallel(dir / "tree", {}, [](const std::string&) { return false; }, &walked);
        printed = testing::internal::GetCapturedStdout();
        // The three items are open, open/a and locked: the folder itself is delivered although its
        // contents cannot be read.
        if (walked.unreadable != 1 || seen.size() != 3) return "the ordered walk saw " + std::to_string(seen.size());
        if (printed != line) return "the ordered walk printed: " + printed;

        testing::internal::CaptureStdout();
        DirectoryWalker::walk(dir / "tree", {}, [](WalkEntry&) { return WalkAction::Continue; });
        printed = testing::internal::GetCapturedStdout();
        if (printed != line) return "the walker printed: " + printed;
        return {};
    });
    EXPECT_CHILD_OK(message);
}

// Growing the table while the walk's threads share it waits for the kernel once per
// doubling; the process starts with room for the whole budget instead.
TEST(ParallelWalk, TheDescriptorTableHoldsTheBudgetBeforeAnyWalk) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // Stays negative when no line matches, which tells a missing field from a real table size. The
    // field gives the number of descriptor slots the kernel has allocated to this process; the
    // label is 7 characters long, and stol skips the blank space after it.
    long tableSize = -1;
    while (std::getline(status, line))
        if (line.rfind("FDSize:", 0) == 0) tableSize = std::stol(line.substr(7));
    if (tableSize < 0) GTEST_SKIP() << "/proc/self/status has no FDSize line";
    const auto budget = static_cast<long>(platform::DescriptorBudget::shared().limit());
    // Asks for two slots per descriptor of the budget: a limit of 512 would need a table of at
    // least 1024.
    EXPECT_GE(tableSize, 2 * budget);
}

}  // namespace
