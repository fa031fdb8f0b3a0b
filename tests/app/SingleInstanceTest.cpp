/*
 * Checks that one instance at a time holds a folder's lock and socket, that later launches hand
 * their request to it, and that a folder is accepted only when its owner, mode and parents fit.
 * Some tests use SingleInstance objects within this process, some speak to the socket directly or
 * use up the descriptors, and some run the built program. claim() comes first and decides the
 * rest: First makes the caller the listener, Running sends it to notifyRunningInstance,
 * Unavailable means that the folder is refused. The listener works from this thread's event loop,
 * so calls that wait for it run on another thread, or in another process, while qWaitFor keeps the
 * loop going.
 */
#include "app/SingleInstance.h"
#include "engine/ModuleInfo.h"
#include "support/ForkedChild.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using app::SingleInstance;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The blocking hand-over runs on a thread while this one serves the socket.
bool notifyFromThread(const SingleInstance& client, SingleInstance::Request request, const QByteArray& token) {
    // The lambda can hold references to the parameters because get() below does not return before
    // the thread has finished.
    auto answer = std::async(std::launch::async, [&] { return client.notifyRunningInstance(request, token, 5000); });
    // A wait of zero seconds only asks whether the answer is there, so the event loop gets its
    // turn between the questions.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return answer.get();
}

// The address of a local socket at `path` (short enough for it).
sockaddr_un addressOf(const std::string& path) {
    // The braces fill the structure with zeros, which also ends the path copied in below.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path) << path;
    // At most one byte less than the field is copied. With the 108 bytes of Linux, a path of 120
    // fails the check above and is cut to 107, and the last zero stays in place.
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    return address;
}

// A raw connection to a socket path; -1 when it cannot connect.
int connectTo(const QString& path) {
    const sockaddr_un address = addressOf(path.toLocal8Bit().toStdString());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Ten seconds each for sending and receiving, so that a read on a silent connection comes back
    // with an error and does not block for ever.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // The descriptor belongs to the caller, who closes it.
    return fd;
}

TEST(SingleInstance, ASecondLaunchReachesTheFirstWithItsRequestAndToken) {
    testsupport::TempDir folder;
    SingleInstance first(qs(folder.path()));
    SingleInstance second(qs(folder.path()));
    EXPECT_FALSE(second.notifyRunningInstance(SingleInstance::Request::Reopen, {}, 500));  // nobody listens yet
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    EXPECT_TRUE(first.isListening());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Running);
    QList<QByteArray> reopens, popovers;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&](const QByteArray& t) { reopens << t; });
    QObject::connect(&first, &SingleInstance::popoverRequested, [&](const QByteArray& t) { popovers << t; });
    EXPECT_TRUE(notifyFromThread(second, SingleInstance::Request::Reopen, "desktop-42_TIME123"));
    EXPECT_TRUE(notifyFromThread(second, SingleInstance::Request::Popover, {}));
    EXPECT_EQ(reopens, QList<QByteArray>{"desktop-42_TIME123"});
    // A null and an empty QByteArray compare equal, so this asks only that no token arrived, while
    // the request itself did.
    EXPECT_EQ(popovers, QList<QByteArray>{QByteArray()});
}

TEST(SingleInstance, TheLaunchTokenComesFromTheDesktopsVariable) {
    struct Case {
        // No value means that the variable is not set.
        std::optional<std::string> wayland, x11;
        QByteArray expected;
    };
    // With both variables set, the Wayland one wins. A token with a space, a control character or
    // 401 characters is dropped whole, not shortened; the listener likewise refuses raw lines of
    // the first two kinds, tested further down.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {"wl-token", std::nullopt, "wl-token"},
        {std::nullopt, "host-1-2_TIME3", "host-1-2_TIME3"},
        {"wl-token", "host-1-2_TIME3", "wl-token"},
        {"two words", std::nullopt, {}},
        {std::nullopt, "bell\a", {}},
        {std::string(401, 'x'), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv env{{"XDG_ACTIVATION_TOKEN", c.wayland}, {"DESKTOP_STARTUP_ID", c.x11}};
        EXPECT_EQ(SingleInstance::launchToken(), c.expected) << c.wayland.value_or("-") << c.x11.value_or("-");
    }
}

TEST(SingleInstance, ALiveInstancesSocketIsNeverTakenAndAnEndedRunsIs) {
    testsupport::TempDir folder;
    struct stat before {}, after {};
    {
        SingleInstance first(qs(folder.path()));
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        ASSERT_EQ(::stat(first.socketPath().toLocal8Bit().constData(), &before), 0);
        // The inode must stay the same through three refused claims. A claim that removed the file
        // and bound a new socket would leave the same path, but later launches would no longer
        // reach the first instance.
        for (int i = 0; i < 3; ++i) {
            SingleInstance other(qs(folder.path()));
            EXPECT_EQ(other.claim(), SingleInstance::Claim::Running);
        }
        ASSERT_EQ(::stat(first.socketPath().toLocal8Bit().constData(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_TRUE(first.isListening());
    }
    // A socket file left by a run that died, with its lock free: the next run takes both.
    const std::string stale = folder / "dustpan.socket";
    // Nobody listens once the first instance has gone, so there is nothing to connect to.
    const int fd = connectTo(qs(stale));
    EXPECT_EQ(fd, -1);
    {
        const sockaddr_un address = addressOf(stale);
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind() fails when the path already exists, so its success also shows that the first
        // instance removed its file. Closing the socket afterwards leaves the new file in place,
        // just as a killed program does.
        ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(left);
    }
    SingleInstance next(qs(folder.path()));
    // The file is there but has no listener, so the connection is refused and the hand-over
    // reports false.
    EXPECT_FALSE(next.notifyRunningInstance(SingleInstance::Request::Reopen, {}, 500));
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    SingleInstance later(qs(folder.path()));
    int reopens = 0;
    QObject::connect(&next, &SingleInstance::reopenRequested, [&] { ++reopens; });
    EXPECT_TRUE(notifyFromThread(later, SingleInstance::Request::Reopen, {}));
    EXPECT_EQ(reopens, 1);
}

TEST(SingleInstance, OnlyAWholeKnownLineIsARequestAndAQuietClientIsDropped) {
    testsupport::TempDir folder;
    SingleInstance first(qs(folder.path()));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int requests = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++requests; });
    QObject::connect(&first, &SingleInstance::popoverRequested, [&] { ++requests; });
    // In turn: an unknown word, a token with a space, a control character, the wrong case, a line
    // that is too long, and a known word without its newline. In the last only the missing newline
    // keeps it from being a request.
    const std::string lines[] = {"hello\n", "reopen two words\n", "reopen bell\a\n", "REOPEN\n",
                                 "reopen" + std::string(600, 'x') + "\n", "reopen"};
    for (const std::string& line : lines) {
        const int fd = connectTo(first.socketPath());
        ASSERT_GE(fd, 0);
        // Without MSG_NOSIGNAL, writing to a connection that the server has already closed would
        // raise SIGPIPE and end the test program.
        ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
        // The server closes it, either at once or when its moment is over, and answers nothing.
        auto reply = std::async(std::launch::async, [fd] {
            char buffer[16];
            // recv gives 0 when the other side closed and -1 on an error; a count above 0 would
            // mean that the server had written an answer.
            return ::recv(fd, buffer, sizeof buffer, 0);
        });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
        EXPECT_LE(reply.get(), 0) << line.substr(0, 20);  // closed, or reset over an unread rest
        ::close(fd);
    }
    EXPECT_EQ(requests, 0);
}

// Leaves the process no new descriptor and makes the server meet that on a connection; true
// once it stopped listening. The caller puts `saved` back.
bool failServer(SingleInstance& first, rlimit& saved) {
    // Opened before the limit falls, because afterwards this process cannot make a socket.
    const int early = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(early, 0);
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // dup() returns the lowest free number, and closing it frees that number again. The limit is
    // one more than the highest number allowed: if 17 is the lowest free one, a limit of 17 makes
    // the next descriptor fail, while those already open keep working.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);  // no new descriptor from here on
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const sockaddr_un address = addressOf(first.socketPath().toLocal8Bit().toStdString());
    // Connecting uses the socket made above and is complete once the connection is queued. The
    // server shares this process and its limit, so it is the server's accept that finds no
    // descriptor.
    const bool connected = ::connect(early, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::send(early, "reopen\n", 7, MSG_NOSIGNAL);
    const bool failed = QTest::qWaitFor([&] { return !first.isListening(); }, 10000);
    ::close(early);
    EXPECT_TRUE(connected);
    return failed;
}

// With no descriptor left the server cannot take a connection: it starts again with a fresh
// socket as soon as it can, and a launch then hands over.
TEST(SingleInstance, ItListensAgainAfterTheServerFailed) {
    testsupport::TempDir folder;
    SingleInstance first(qs(folder.path()));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    rlimit limit{};
    const bool failed = failServer(first, limit);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // Judged only after the limit is back, since the server needs a descriptor for its new socket
    // and the tests that follow need theirs.
    EXPECT_TRUE(failed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isListening(); }, 10000));
    int reopens = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });
    SingleInstance later(qs(folder.path()));
    EXPECT_TRUE(notifyFromThread(later, SingleInstance::Request::Reopen, {}));
    EXPECT_EQ(reopens, 1);
}

// An instance that ends while it waits to listen again leaves no socket behind either.
TEST(SingleInstance, AnInstanceThatEndsBetweenSocketsLeavesNoSocket) {
    testsupport::TempDir folder;
    auto first = std::make_unique<SingleInstance>(qs(folder.path()));
    ASSERT_EQ(first->claim(), SingleInstance::Claim::First);
    const QString socket = first->socketPath();
    rlimit limit{};
    const bool failed = failServer(*first, limit);
    // Destroyed while the limit still holds, so that it cannot have opened its new socket yet;
    // this is the state between two sockets that the test is about.
    first.reset();
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // Without a failed server the check below would only repeat an ordinary ending.
    ASSERT_TRUE(failed);
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST(PrivateFolder, TheRuntimeFolderIsUsedOnlyWhenItIsOursWithMode0700) {
    struct Case {
        const char* name;
        // Prepares the temporary folder and returns the value for XDG_RUNTIME_DIR, or none to
        // leave it unset.
        std::function<std::optional<std::string>(const testsupport::TempDir&)> runtime;
        bool used;
        bool needsRoot;
    };
    // chmod sets the mode exactly, whereas a mode given to mkdir() is reduced by the process's
    // umask.
    auto folderWithMode = [](const testsupport::TempDir& d, mode_t mode) {
        const std::string run = d.mkdir("run");
        ::chmod(run.c_str(), mode);
        return std::optional(run);
    };
    const Case cases[] = {
        {"ours, 0700", [&](const testsupport::TempDir& d) { return folderWithMode(d, 0700); }, true, false},
        {"unset", [](const testsupport::TempDir&) { return std::optional<std::string>(); }, false, false},
        {"relative", [](const testsupport::TempDir&) { return std::optional<std::string>("run"); }, false, false},
        {"mode 0755", [&](const testsupport::TempDir& d) { return folderWithMode(d, 0755); }, false, false},
        {"mode 0770", [&](const testsupport::TempDir& d) { return folderWithMode(d, 0770); }, false, false},
        {"a link to ours", [](const testsupport::TempDir& d) {
             ::chmod(d.mkdir("real").c_str(), 0700);
             // The folder behind the link would pass by itself, being ours with 0700, so the link
             // alone must be the reason for the refusal.
             return std::optional(d.symlink(d / "real", "run"));
         }, false, false},
        {"in a folder open to all", [](const testsupport::TempDir& d) {
             ::chmod(d.mkdir("open").c_str(), 0777);
             // The folder itself is in order; its parent is not. With mode 0777 and no sticky bit,
             // any user may rename the folder away and put another in its place.
             const std::string run = d.mkdir("open/run");
             ::chmod(run.c_str(), 0700);
             return std::optional(run);
         }, false, false},
        {"another user's", [&](const testsupport::TempDir& d) {
             std::optional<std::string> run = folderWithMode(d, 0700);
             if (::chown(run->c_str(), 65534, 65534) != 0) run.reset();
             return run;
         }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
        testsupport::TempDir dir;
        const std::optional<std::string> runtime = c.runtime(dir);
        // The state folder is set in every case, so that a refused runtime folder leads into the
        // temporary folder and not into the real home.
        testsupport::ScopedEnv env{{"XDG_RUNTIME_DIR", runtime}, {"XDG_STATE_HOME", dir / "state"}};
        const QString folder = SingleInstance::privateFolder();
        if (c.used) {
            EXPECT_EQ(folder, qs(*runtime));
        } else {
            EXPECT_EQ(folder, qs(dir / "state/dustpan-runtime"));
            struct stat st {};
            // lstat does not follow a link, so the mode read is that of the entry itself. The mask
            // 07777 takes in the set-id and sticky bits too, so these must be clear as well.
            ASSERT_EQ(::lstat((dir / "state/dustpan-runtime").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
    }
}

// Without a runtime folder the lock goes where no clean reaches it: below none of the places
// the shipped catalogue lists (the home folder itself is scanned without its hidden folders).
TEST(PrivateFolder, TheFolderMadeInTheHomeIsOutsideEveryPlaceACleanReaches) {
    testsupport::TempDir home;
    ::chmod(home.path().c_str(), 0700);
    // Set before the catalogue is read and its places are worked out, so that they and the lock's
    // folder are counted from the same home.
    testsupport::ScopedEnv env{{"HOME", home.path()}, {"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_STATE_HOME", std::nullopt}};
    const QString folder = SingleInstance::privateFolder();
    ASSERT_EQ(folder, qs(home / ".local/state/dustpan-runtime"));

    const engine::CatalogueResult catalogue = engine::ModuleInfo::loadBundleCatalogue();
    ASSERT_TRUE(catalogue.ok()) << catalogue.error;
    for (const engine::Module& module : catalogue.modules)
        for (const engine::Category& category : module.categories)
            for (const std::string& place : engine::ModuleInfo::placesOf(category)) {
                if (place == home.path()) continue;
                // The added slash compares whole folder names: a place ending in "state/dust" does
                // not contain "state/dustpan-runtime", although the text begins alike. A place
                // that is the folder itself has no slash to match, hence the second comparison.
                EXPECT_FALSE(folder.startsWith(qs(place + "/")) || folder == qs(place)) << place;
            }
}

TEST(PrivateFolder, AFolderInTheStateFolderThatIsNotOursAloneIsNotUsed) {
    struct Case {
        const char* name;
        // Returns false when the case could not be set up, and the loop then passes over it.
        std::function<bool(const testsupport::TempDir&)> prepare;
    };
    const Case cases[] = {
        {"open to all", [](const testsupport::TempDir& d) {
             return ::chmod(d.mkdir("state/dustpan-runtime").c_str(), 0777) == 0;
         }},
        {"a link", [](const testsupport::TempDir& d) {
             ::chmod(d.mkdir("elsewhere").c_str(), 0700);
             d.mkdir("state");
             d.symlink(d / "elsewhere", "state/dustpan-runtime");
             return true;
         }},
        {"a file", [](const testsupport::TempDir& d) {
             d.write("state/dustpan-runtime");
             return true;
         }},
        {"another user's", [](const testsupport::TempDir& d) {
             const std::string folder = d.mkdir("state/dustpan-runtime");
             // The user id is asked first, so an ordinary user's run stops there and the case is
             // left out.
             return ::geteuid() == 0 && ::chmod(folder.c_str(), 0700) == 0 && ::chown(folder.c_str(), 65534, 65534) == 0;
         }},
        // In a state folder another user can write, that user can put a folder of theirs in
        // place of ours between our check and our use of it.
        {"in a state folder open to all", [](const testsupport::TempDir& d) {
             return ::chmod(d.mkdir("state").c_str(), 0777) == 0;
         }},
        {"in a state folder open to the group", [](const testsupport::TempDir& d) {
             return ::chmod(d.mkdir("state").c_str(), 0770) == 0;
         }},
        {"in another user's state folder", [](const testsupport::TempDir& d) {
             const std::string state = d.mkdir("state");
             return ::geteuid() == 0 && ::chmod(state.c_str(), 0755) == 0 && ::chown(state.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        if (!c.prepare(dir)) continue;  // giving a folder away needs root
        testsupport::ScopedEnv env{{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_STATE_HOME", dir / "state"}};
        QString problem;
        // With no runtime folder set and the state folder refused, the result is an empty path,
        // and the message names the folder concerned.
        EXPECT_EQ(SingleInstance::privateFolder(&problem), QString());
        EXPECT_TRUE(problem.contains(qs(dir / "state/dustpan-runtime"))) << problem.toStdString();
        // Given the refused path directly, claim() has to turn it down by itself, without
        // privateFolder having been asked.
        SingleInstance instance(qs(dir / "state/dustpan-runtime"));
        EXPECT_EQ(instance.claim(), SingleInstance::Claim::Unavailable);
    }
}

// Another user made the folder first, open to all, and listens in it: an ordinary user's
// launch neither uses the folder nor gives that listener its request.
TEST(PrivateFolder, AFolderAnotherUserMadeFirstIsNeitherUsedNorSpokenTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as the other user";
    testsupport::TempDir base;
    ::chmod(base.path().c_str(), 0755);
    const std::string state = base.mkdir("home/state");
    // The roles are turned round here: the home and its state folder go to the ordinary user,
    // whose part the child process plays, while root, running this test, is the other user who
    // made the folder inside.
    for (const std::string& mine : {base / "home", state}) {
        ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
        ::chmod(mine.c_str(), 0700);
    }
    const std::string taken = base.mkdir("home/state/dustpan-runtime");
    ::chmod(taken.c_str(), 0777);
    // A runtime folder that is root's and open to all has to be refused too, so that the search
    // moves on to the state folder.
    const std::string foreignRuntime = base.mkdir("run");
    ::chmod(foreignRuntime.c_str(), 0777);

    const sockaddr_un address = addressOf(taken + "/dustpan.socket");
    // Made non-blocking so that the accept loop at the end stops with -1 once the queue is empty.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::chmod(address.sun_path, 0777);
    // Nobody accepts while the child runs. A connection it made would wait in this queue with its
    // data and be found afterwards.
    ASSERT_EQ(::listen(listener, 8), 0);

    // A separate process is needed because the user id and the environment change for all that
    // follows. GoogleTest in the parent does not see checks made in the child, so the outcome
    // comes back as text, empty when all went well.
    const std::string message = testsupport::ForkedChild::runUnprivileged([&]() -> std::string {
        ::setenv("XDG_RUNTIME_DIR", foreignRuntime.c_str(), 1);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        const QString folder = SingleInstance::privateFolder();
        if (!folder.isEmpty()) return "used " + folder.toStdString();
        SingleInstance instance(qs(taken));
        if (instance.claim() != SingleInstance::Claim::Unavailable) return "claimed the other user's folder";
        // Called although the claim was refused, since the hand-over has to check the folder by
        // itself before it sends the token.
        if (instance.notifyRunningInstance(SingleInstance::Request::Reopen, "secret-token", 1000))
            return "handed over to the other user";
        return "";
    });
    // Whatever reached the other user's listener carried no request.
    std::string heard;
    for (int fd; (fd = ::accept(listener, nullptr, nullptr)) >= 0; ::close(fd)) {
        char buffer[64];
        // On Linux an accepted socket does not take over the listener's non-blocking mode, so it
        // is asked for again here; a connection that sent nothing must not hold up the loop.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(listener);
    EXPECT_EQ(heard, "");
    EXPECT_CHILD_OK(message);
}

// The real program, each run in a runtime folder of its own.
class Launch : public ::testing::Test {
protected:
    QString socket() const { return qs(*runtime_ / "dustpan.socket"); }

    std::unique_ptr<QProcess> start(const QStringList& arguments = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", qs(runtime_->path()));
        // Lets the program run without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(DUSTPAN_APP_BINARY, arguments);
        // Deleting a QProcess kills a program that is still running, so a test that stops early
        // leaves none behind.
        return process;
    }
    bool waitForSocket() const {
        return QTest::qWaitFor([&] { return QFileInfo::exists(socket()); }, 30000);
    }
    // Ends a running program by a signal; true when it exited 0.
    static bool endBy(QProcess& process, int signalNumber) {
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        // A program that a signal simply kills is reported as a crash, so true means that it
        // caught the signal and left in the ordinary way.
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Held by pointer so that a test can change to a fresh folder between the rounds of a loop.
    std::unique_ptr<testsupport::TempDir> runtime_ = std::make_unique<testsupport::TempDir>();
};

TEST_F(Launch, ASecondLaunchExitsZeroAndLeavesTheFirstRunning) {
    auto first = start();
    ASSERT_TRUE(first->waitForStarted(10000));
    ASSERT_TRUE(waitForSocket()) << socket().toStdString();
    auto second = start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(endBy(*first, SIGTERM));
}

TEST_F(Launch, TwoLaunchesStartedTogetherLeaveOneInstance) {
    // Which of the two gets the lock is a matter of timing, so a single round could miss an
    // overlap that twenty are more likely to meet.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        runtime_ = std::make_unique<testsupport::TempDir>();
        auto a = start();
        auto b = start();
        ASSERT_TRUE(a->waitForStarted(10000) && b->waitForStarted(10000));
        // Either may win, so the test waits for whichever ends first. qWaitFor also runs the event
        // loop, through which the QProcess objects learn of an end.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }, 60000));
        QProcess* ended = a->state() == QProcess::NotRunning ? a.get() : b.get();
        QProcess* running = ended == a.get() ? b.get() : a.get();
        EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended->exitCode(), 0);
        EXPECT_EQ(running->state(), QProcess::Running);
        EXPECT_TRUE(endBy(*running, SIGTERM));
    }
}

TEST_F(Launch, ALaunchStillHandsOverAfterManyIdleConnections) {
    constexpr int kIdle = 1100;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // This process holds one end of each idle connection and needs some descriptors besides, 1100
    // + 200 = 1300 in all. A soft limit of 1024 is raised to 1300 if the hard limit allows it; if
    // not, the test is skipped.
    if (limit.rlim_cur < kIdle + 200) {
        if (limit.rlim_max < kIdle + 200) GTEST_SKIP() << "this process may not open " << kIdle << " descriptors";
        rlimit raised = limit;
        raised.rlim_cur = kIdle + 200;
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    auto first = start();
    ASSERT_TRUE(first->waitForStarted(10000));
    ASSERT_TRUE(waitForSocket());
    std::vector<int> idle;
    // These clients connect and send nothing, and they stay open until after the second launch has
    // ended.
    for (int i = 0; i < kIdle; ++i)
        if (const int fd = connectTo(socket()); fd >= 0) idle.push_back(fd);
    EXPECT_EQ(static_cast<int>(idle.size()), kIdle);
    auto second = start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    for (int fd : idle) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_TRUE(endBy(*first, SIGTERM));
}

TEST_F(Launch, TerminationSignalsEndItCleanlyAndReleaseTheInstance) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        auto first = start();
        ASSERT_TRUE(first->waitForStarted(10000));
        ASSERT_TRUE(waitForSocket());
        // All rounds use the same folder, so anything a program left behind would also be in the
        // way of the next one.
        EXPECT_TRUE(endBy(*first, signalNumber));
        EXPECT_FALSE(QFileInfo::exists(socket()));
        SingleInstance next(qs(runtime_->path()));
        // The missing file shows that the socket is gone; getting First shows that the lock is
        // free as well. This instance ends with the round, before the next program starts.
        EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    }
}

}  // namespace

// This test holds the instance; the real program, started again, hands its request to it.
TEST_F(Launch, APopoverLaunchAsksTheRunningInstanceForThePopoverInEitherSpelling) {
    for (const char* option : {"--popover", "-popover"}) {
        SCOPED_TRACE(option);
        runtime_ = std::make_unique<testsupport::TempDir>();
        SingleInstance first(qs(runtime_->path()));
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        int reopens = 0, popovers = 0;
        QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });
        QObject::connect(&first, &SingleInstance::popoverRequested, [&] { ++popovers; });
        // The program finds this test's instance in the folder, so it hands over its request and
        // ends without becoming an instance itself.
        auto second = start({option});
        ASSERT_TRUE(second->waitForStarted(10000));
        // waitForFinished would block this thread, and with it the instance whose answer the
        // program is waiting for. qWaitFor lets the instance answer in the meantime.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, 30000));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_EQ(popovers, 1);
        // A popover request must not bring up the main window as well, so the two signals are
        // counted apart.
        EXPECT_EQ(reopens, 0);
    }
}
