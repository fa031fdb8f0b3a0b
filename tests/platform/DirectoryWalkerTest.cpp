/*
 * Checks DirectoryWalker on small trees built on disk: what it reports, in which order and at
 * which level, and which roots it refuses. The fixture's walk() turns a walk into a vector of Seen
 * records with paths below the root. Tests compare these as a set of names where the order is the
 * file system's choice, or as a sequence against an earlier full walk of the same tree. The last
 * two tests build their own trees, since they need an ordinary user or a private mount namespace;
 * work done in a forked child comes back as text, which the parent then judges.
 */
#include "platform/DirectoryWalker.h"
#include "support/ForkedChild.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::DirectoryWalker;
using platform::WalkAction;
using platform::WalkEntry;
using platform::WalkOptions;

namespace {

// One reported item. A direct child of the root has level 1, so a/a2/deep.txt has level 3. The
// defaulted comparison takes in all four fields, which lets a test compare two whole walks, order
// included.
struct Seen {
    std::string relative;  // path below the root
    int level;
    bool directory;
    bool link;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.relative << " (level " << s.level << (s.directory ? ", folder" : "") << (s.link ? ", link" : "")
              << ")";
}

// Builds:
//   a/ a1.txt a2/ deep.txt          b.txt (3 bytes)    empty/
//   .hidden/ inside.txt             .dotfile
//   linkIn -> a (below the root)    linkOut -> outside folder    dangling -> missing
//   "\xff name" (no valid UTF-8)
class DirectoryWalkerTest : public testing::Test {
protected:
    void SetUp() override {
        root = dir.mkdir("root");
        dir.write("root/a/a1.txt", "1");
        dir.write("root/a/a2/deep.txt", "22");
        dir.write("root/b.txt", "333");
        dir.mkdir("root/empty");
        dir.write("root/.hidden/inside.txt");
        dir.write("root/.dotfile");
        // Lies beside the root, not below it: a walk that entered linkOut would give itself away
        // by reporting linkOut/secret.txt.
        dir.write("outside/secret.txt");
        dir.symlink(dir / "root/a", "root/linkIn");
        dir.symlink(dir / "outside", "root/linkOut");
        dir.symlink(dir / "missing", "root/dangling");
        // The space ends the hex escape. A letter from a to f in its place would be read as a
        // further hex digit.
        dir.write("root/\xff name");
    }

    // Runs one walk and returns what it met, in order. An empty decide means Continue for each
    // item, an empty from means the fixture's root, and the walk's own result is dropped unless ok
    // is given. Because an empty from is replaced, a test of the empty path has to call
    // DirectoryWalker::walk itself.
    std::vector<Seen> walk(const WalkOptions& options = {},
                           const std::function<WalkAction(WalkEntry&, const std::string&)>& decide = {},
                           const std::string& from = {}, bool* ok = nullptr) {
        std::string start = from.empty() ? root : from;
        // The walker gets the start path as it was spelled, but the items are expected below the
        // path without its trailing slashes: for "/t/root//" the prefix becomes "/t/root/" and the
        // first item may be "/t/root/a".
        std::string prefix = start;
        while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
        prefix += "/";
        std::vector<Seen> seen;
        bool result = DirectoryWalker::walk(start, options, [&](WalkEntry& e) {
            EXPECT_EQ(e.path().compare(0, prefix.size(), prefix), 0) << e.path();
            std::string relative = e.path().substr(prefix.size());
            // For an item at the top rfind returns npos, and npos + 1 wraps to 0, so the whole
            // relative path is taken as the name.
            EXPECT_EQ(e.name(), relative.substr(relative.rfind('/') + 1));
            seen.push_back({relative, e.level(), e.isDirectory(), e.isSymbolicLink()});
            return decide ? decide(e, relative) : WalkAction::Continue;
        });
        if (ok) *ok = result;
        return seen;
    }

    // Drops the order and also any duplicates, so a test that must notice an item reported twice
    // has to compare the sizes as well.
    static std::set<std::string> names(const std::vector<Seen>& seen) {
        std::set<std::string> out;
        for (const Seen& s : seen) out.insert(s.relative);
        return out;
    }

    // Each folder comes right before its contents, and levels count the path's components.
    static void expectPreOrder(const std::vector<Seen>& seen) {
        // Works as a stack of the folders leading to the current item. After a and a/a2 it holds
        // both; deep.txt at level 3 keeps the two and finds a/a2 on top; b.txt at level 1 cuts the
        // stack to nothing. An item under a folder that was already left finds the wrong parent on
        // top, or too short a stack.
        std::vector<std::string> open;  // folders whose contents may follow
        for (const Seen& s : seen) {
            EXPECT_EQ(s.level, 1 + std::count(s.relative.begin(), s.relative.end(), '/')) << s;
            // This has to be an assertion that returns: with a stack that is too short, the resize
            // below would add empty names and the later checks would compare against those.
            ASSERT_LE(static_cast<std::size_t>(s.level - 1), open.size()) << s << " comes before its folder";
            open.resize(static_cast<std::size_t>(s.level - 1));
            std::string parent = s.level == 1 ? "" : s.relative.substr(0, s.relative.rfind('/'));
            EXPECT_EQ(open.empty() ? "" : open.back(), parent) << s << " is not inside the folder before it";
            if (s.directory) open.push_back(s.relative);
        }
    }

    testsupport::TempDir dir;
    std::string root;
};

// What a full walk of the fixture reports, 13 items. The tests for hidden items and shallow walks
// filter this set, so a change to SetUp() has to be made here too.
const std::set<std::string> kEverything = {
    "a", "a/a1.txt", "a/a2", "a/a2/deep.txt", "b.txt", "empty", ".hidden", ".hidden/inside.txt",
    ".dotfile", "linkIn", "linkOut", "dangling", "\xff name",
};

TEST_F(DirectoryWalkerTest, DepthFirstPreOrderWithLevels) {
    bool ok = false;
    std::vector<Seen> seen = walk({}, {}, {}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(names(seen), kEverything);
    EXPECT_EQ(seen.size(), kEverything.size()) << "an item was reported twice";
    expectPreOrder(seen);
    for (const Seen& s : seen) {
        if (s.relative == "a" || s.relative == "a/a2" || s.relative == "empty" || s.relative == ".hidden") {
            EXPECT_TRUE(s.directory && !s.link) << s;
        }
        if (s.relative == "b.txt" || s.relative == "a/a2/deep.txt") {
            EXPECT_FALSE(s.directory || s.link) << s;
        }
    }
}

TEST_F(DirectoryWalkerTest, LinksAreReportedAsThemselvesAndNeverEntered) {
    std::vector<Seen> seen;
    DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
        std::string name(e.name());
        if (name == "linkIn" || name == "linkOut" || name == "dangling") {
            EXPECT_TRUE(e.isSymbolicLink()) << name;
            EXPECT_FALSE(e.isDirectory()) << name;
            EXPECT_FALSE(e.isRegularFile()) << name;
            const auto& values = e.values();
            EXPECT_TRUE(values && values->isSymbolicLink) << name;
            EXPECT_TRUE(values && !values->isDirectory) << name;
            EXPECT_TRUE(values && values->path == e.path()) << name;
        }
        // Even when the visitor asks to go on, nothing behind a link is reported.
        return WalkAction::Continue;
    });
    // rfind with position 0 can match only at the start of the string, so a result of 0 means the
    // path lies below the link. linkIn leads back to a, whose items would then show up a second
    // time under another name.
    for (const Seen& s : walk()) {
        EXPECT_NE(s.relative.rfind("linkIn/", 0), 0u) << s;
        EXPECT_NE(s.relative.rfind("linkOut/", 0), 0u) << s;
    }
}

TEST_F(DirectoryWalkerTest, EntryValuesComeFromTheItem) {
    DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
        const auto& values = e.values();
        EXPECT_TRUE(values) << e.path();
        if (!values) return WalkAction::Continue;
        EXPECT_EQ(values->path, e.path());
        EXPECT_EQ(values->localizedName, e.name());
        EXPECT_EQ(values->isHidden, e.isHidden()) << e.path();
        EXPECT_EQ(values->isDirectory, e.isDirectory()) << e.path();
        if (e.name() == "b.txt") {
            EXPECT_EQ(values->fileSize, 3);
        }
        // A folder has no file size at all, which is different from a size of 0.
        if (e.name() == "a2") {
            EXPECT_EQ(values->fileSize, std::nullopt);
        }
        return WalkAction::Continue;
    });
}

TEST_F(DirectoryWalkerTest, SkipHiddenNeitherReportsNorEntersHiddenItems) {
    WalkOptions options;
    options.skipHidden = true;
    std::vector<Seen> seen = walk(options);
    std::set<std::string> expected;
    // Looking at the first byte of the relative path is enough because the fixture's hidden items
    // all sit directly below the root; .hidden/inside.txt goes out with its folder. 10 of the 13
    // names remain.
    for (const std::string& n : kEverything)
        if (n[0] != '.') expected.insert(n);
    EXPECT_EQ(names(seen), expected);
    expectPreOrder(seen);
}

TEST_F(DirectoryWalkerTest, ShallowReportsDirectChildrenOnly) {
    WalkOptions options;
    options.shallow = true;
    std::vector<Seen> seen = walk(options);
    std::set<std::string> expected;
    for (const std::string& n : kEverything)
        if (n.find('/') == std::string::npos) expected.insert(n);
    EXPECT_EQ(names(seen), expected);
    for (const Seen& s : seen) EXPECT_EQ(s.level, 1) << s;
}

TEST_F(DirectoryWalkerTest, SkipDescendantsLeavesOutOneFolderOnly) {
    const std::vector<Seen> full = walk();
    // The folder itself must still be reported, hence the slash in the comparison below: skipping
    // "a" takes out a/a1.txt, a/a2 and a/a2/deep.txt and leaves 10 of 13 items, while skipping
    // "empty" takes out nothing. Comparing sequences relies on the file system listing the
    // unchanged tree in the same order again.
    for (const std::string folder : {"a", "a/a2", ".hidden", "empty"}) {
        std::vector<Seen> seen = walk({}, [&](WalkEntry&, const std::string& relative) {
            return relative == folder ? WalkAction::SkipDescendants : WalkAction::Continue;
        });
        std::vector<Seen> expected;
        for (const Seen& s : full)
            if (s.relative.rfind(folder + "/", 0) != 0) expected.push_back(s);
        EXPECT_EQ(seen, expected) << "skipping " << folder;
    }
}

TEST_F(DirectoryWalkerTest, StopEndsTheWholeWalkAtOnce) {
    const std::vector<Seen> full = walk();
    // Stops once at each position, so that folders, links, files and the very last item all get
    // their turn. The item stopped at is still part of the result, which makes i + 1 items, and a
    // walk ended by its visitor counts as a success.
    for (std::size_t i = 0; i < full.size(); ++i) {
        bool ok = false;
        std::vector<Seen> seen = walk(
            {}, [&](WalkEntry&, const std::string& relative) {
                return relative == full[i].relative ? WalkAction::Stop : WalkAction::Continue;
            },
            {}, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(seen, std::vector<Seen>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(i) + 1))
            << "stopping at " << full[i];
    }
}

TEST_F(DirectoryWalkerTest, RootThatIsALink) {
    std::string link = dir.symlink(root, "rootLink");
    bool ok = false;
    // The helper also checks that the reported paths start with the link's path and not with that
    // of the folder it points to.
    std::vector<Seen> seen = walk({}, {}, link, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(names(seen), kEverything);

    WalkOptions noFollow;
    noFollow.followRootLink = false;
    seen = walk(noFollow, {}, link, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(seen.empty());
}

TEST_F(DirectoryWalkerTest, RootSpelledWithTrailingSlashes) {
    std::vector<Seen> seen = walk({}, {}, root + "//");
    EXPECT_EQ(names(seen), kEverything);
}

TEST_F(DirectoryWalkerTest, RootThatIsNoFolder) {
    int calls = 0;
    auto count = [&](WalkEntry&) {
        ++calls;
        return WalkAction::Continue;
    };
    EXPECT_FALSE(DirectoryWalker::walk(root + "/b.txt", {}, count));
    EXPECT_FALSE(DirectoryWalker::walk(root + "/missing", {}, count));
    EXPECT_FALSE(DirectoryWalker::walk("", {}, count));
    EXPECT_EQ(calls, 0);
}

// Walks as an ordinary user: the locked folder is reported but not entered, the rest is.
// The child's text holds the names it met, a line each, or "SKIP ..." where the case cannot run.
std::string walkAsNobody(const std::string& root) {
    // The walk's findings travel as the returned text because a failed expectation recorded in the
    // child would not reach the parent's test result.
    return testsupport::ForkedChild::runUnprivileged([&]() -> std::string {
        std::string out;
        bool ok = DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
            out += e.path().substr(root.size() + 1) + "\n";
            return WalkAction::Continue;
        });
        if (!ok) return "SKIP uid 65534 cannot reach the temporary folder " + root;
        return out;
    });
}

TEST(DirectoryWalker, UnreadableFolderIsReportedButSkipped) {
    testsupport::TempDir dir;
    std::string root = dir.mkdir("tree");
    dir.write("tree/locked/secret.txt");
    dir.write("tree/open/visible.txt");
    dir.write("tree/z.txt");
    // The child runs under another user id and must be able to pass through the temporary folder
    // to reach the tree.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0), 0);

    std::vector<std::string> seen;
    // Permission bits do not hold root back, so mode 0 locks the folder only for an ordinary user.
    // Run as root, the walk therefore moves to an unprivileged child; otherwise it can run right
    // here.
    if (::geteuid() == 0) {
        std::string text = walkAsNobody(root);
        if (text.rfind("SKIP", 0) == 0) GTEST_SKIP() << text;
        ASSERT_EQ(text.find(" (child failed)"), std::string::npos) << text;
        // Takes the text apart at its newlines: "locked\nopen\n" gives "locked" from 0 to 6 and
        // "open" from 7 to 11, then the search from 12 finds nothing and the loop ends.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            seen.push_back(text.substr(start, end - start));
    } else {
        EXPECT_TRUE(DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
            seen.push_back(e.path().substr(root.size() + 1));
            return WalkAction::Continue;
        }));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"locked", "open", "open/visible.txt", "z.txt"}));
}

// A folder whose descriptor the walk gave up is opened again by its path; another file system
// mounted there meanwhile is not read on.
TEST(DirectoryWalker, AFolderThatBecameAMountWhileGivenUpIsNotReadOn) {
    testsupport::TempDir dir;
    const std::string root = dir.mkdir("root");
    // Deeper than the walk may hold open, with files beside each folder listed after it: the
    // folder takes the name the file system lists first.
    std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    for (const std::string& name : names) dir.write("order/" + name);
    DIR* listing = ::opendir((dir / "order").c_str());
    ASSERT_NE(listing, nullptr);
    std::string first;
    while (const struct dirent* e = ::readdir(listing))
        if (first.empty() && e->d_name[0] != '.') first = e->d_name;
    ::closedir(listing);
    std::string level = "root", given;
    for (int i = 0; i < 16; ++i) {
        for (const std::string& name : names) {
            if (name == first) dir.mkdir(level + "/" + name);
            else dir.write(level + "/" + name, "1");
        }
        level += "/" + first;
        // The name has been appended 12 times by now, so the chosen folder is at level 12 with
        // four more levels below it. The walk is at the bottom when the mount happens and still
        // has to come back here for the files.
        if (i == 11) given = dir / level;
    }
    // Only after the loop, which needs the full list to tell the folder's name from the file
    // names. The 11 names left are the files of each level.
    std::erase(names, first);
    const std::vector<std::string>& files = names;
    const std::string message = testsupport::ForkedChild::run([&]() -> std::string {
        // The namespace belongs to the child alone, and making its mounts private keeps the new
        // one from spreading to the parent's.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "SKIP cannot make a mount namespace here";
        struct rlimit limit {32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot lower the descriptor limit";
        struct stat rootStat {};
        if (::stat(root.c_str(), &rootStat) != 0) return "cannot stat the root";
        bool mounted = false;
        std::string problems;
        DirectoryWalker::walk(root, {}, [&](WalkEntry& e) {
            if (!mounted && e.level() == 16) {
                // Set before the attempt, so that a failed mount leaves the SKIP text as it is
                // instead of having the message about the bottom added to it.
                mounted = true;
                if (::mount("dustpan-test", given.c_str(), "tmpfs", 0, "size=1m") != 0) {
                    problems = "SKIP cannot mount a file system here";
                    return WalkAction::Stop;
                }
                // The mount gets files of the same names as the folder it covers. Without them a
                // walk that read on there would meet nothing, and the device check below could not
                // tell.
                for (const std::string& name : files) {
                    const int fd = ::open((given + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    if (fd >= 0) ::close(fd);
                }
            }
            const struct stat* st = e.status();
            if (st && st->st_dev != rootStat.st_dev) problems += e.path() + " is on another file system; ";
            return WalkAction::Continue;
        });
        if (!mounted) problems += "the walk never got to the bottom; ";
        ::umount(given.c_str());
        return problems;
    });
    EXPECT_CHILD_OK(message);
}

}  // namespace
