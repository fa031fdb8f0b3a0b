#include "app/SingleInstance.h"

#include "platform/User.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace app {

namespace {

const QByteArray kReopen = "reopen";
const QByteArray kPopover = "popover";
const QByteArray kConfirm = "ok\n";
// A request line: the word and an optional token; anything longer is no request of ours.
constexpr int kMaxLine = 512;
constexpr int kMaxToken = 400;
// Requests are one short line: a few clients at a time, each given a moment to send it.
constexpr std::size_t kMaxClients = 8;
constexpr int kClientMs = 2000;
constexpr int kRelistenMs = 250;

bool isToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > kMaxToken) return false;
    for (char c : token)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// The uid of the process at the other end of a connected local socket.
bool peerIsUs(int fd) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer) return false;
    return peer.uid == ::geteuid();
}

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = path.toLocal8Bit();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

QString absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? QString::fromLocal8Bit(value) : QString();
}

}  // namespace

struct SingleInstance::Client {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QTimer* deadline = nullptr;
    QByteArray line;

    ~Client() {
        // Deleted later: this may run inside the notifier's own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        deadline->stop();
        deadline->deleteLater();
        ::close(fd);
    }
};

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    clients_.clear();
    closeListener();
    if (lock_ >= 0) {
        // Ours while we hold the lock, also one closed after an error: nobody else listens on it.
        ::unlink(socketPath().toLocal8Bit().constData());
        ::close(lock_);
    }
}

bool SingleInstance::isPrivateFolder(const QString& folder) {
    struct stat st {};
    if (folder.isEmpty() || ::lstat(folder.toLocal8Bit().constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) return false;
    // Whoever may rename entries of the folder above could swap ours for one of theirs after
    // this check: that folder must be ours or the system's, and open to others only if sticky.
    struct stat above {};
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    if (::stat(parent.toLocal8Bit().constData(), &above) != 0 || !S_ISDIR(above.st_mode)) return false;
    if (above.st_uid != ::geteuid() && above.st_uid != 0) return false;
    return (above.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (above.st_mode & S_ISVTX) != 0;
}

QString SingleInstance::privateFolder(QString* problem) {
    const QString runtime = absoluteEnv("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime)) return runtime;

    // The state folder, not the cache: the cleaner's own "User Caches" lists everything in the
    // cache folder, and a clean of it would take a live instance's lock with it.
    QString state = absoluteEnv("XDG_STATE_HOME");
    if (state.isEmpty()) {
        const std::string home = platform::User::homeDirectory();
        if (home.empty() || home.front() != '/') {
            if (problem) *problem = QStringLiteral("no home folder for a private runtime folder");
            return {};
        }
        ::mkdir((home + "/.local").c_str(), 0700);
        state = QString::fromLocal8Bit((home + "/.local/state").c_str());
    }
    ::mkdir(state.toLocal8Bit().constData(), 0700);
    const QString folder = state + QStringLiteral("/dustpan-runtime");
    ::mkdir(folder.toLocal8Bit().constData(), 0700);
    if (isPrivateFolder(folder)) return folder;
    if (problem)
        *problem = folder + QStringLiteral(" is not a folder of this user with mode 0700 in a folder only this user can change");
    return {};
}

QByteArray SingleInstance::launchToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(name);
        if (isToken(token)) return token;
    }
    return {};
}

QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/dustpan.socket"); }
QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/dustpan.lock"); }

SingleInstance::Claim SingleInstance::claim() {
    if (lock_ >= 0) return Claim::First;
    if (!isPrivateFolder(folder_)) return Claim::Unavailable;
    const int fd = ::open(lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        if (fd >= 0) ::close(fd);
        return Claim::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno == EWOULDBLOCK ? Claim::Running : Claim::Unavailable;
    }
    lock_ = fd;
    if (!listen()) listenLater();
    return Claim::First;
}

bool SingleInstance::notifyRunningInstance(Request request, const QByteArray& token, int timeoutMs) const {
    sockaddr_un address;
    if (!socketAddress(socketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    bool confirmed = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peerIsUs(fd)) {
        QByteArray line = request == Request::Popover ? kPopover : kReopen;
        if (isToken(token)) line += ' ' + token;
        line += '\n';
        if (::send(fd, line.constData(), static_cast<std::size_t>(line.size()), MSG_NOSIGNAL) == line.size()) {
            char reply[8] = {};
            const ssize_t n = ::recv(fd, reply, sizeof reply, MSG_WAITALL);
            confirmed = n == kConfirm.size() && QByteArray(reply, static_cast<int>(n)) == kConfirm;
        }
    }
    ::close(fd);
    return confirmed;
}

bool SingleInstance::listen() {
    if (listener_ >= 0) return true;
    sockaddr_un address;
    if (lock_ < 0 || !socketAddress(socketPath(), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // We hold the lock, so a socket found here belongs to a run that has ended.
    ::unlink(address.sun_path);
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    listenNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    return true;
}

void SingleInstance::closeListener() {
    if (listenNotifier_) {
        listenNotifier_->setEnabled(false);
        listenNotifier_->deleteLater();
        listenNotifier_ = nullptr;
    }
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
}

void SingleInstance::listenLater() {
    if (!relisten_) {
        relisten_ = new QTimer(this);
        relisten_->setSingleShot(true);
        relisten_->setInterval(kRelistenMs);
        connect(relisten_, &QTimer::timeout, this, [this] {
            if (!listen()) listenLater();
        });
    }
    if (!relisten_->isActive()) relisten_->start();
}

void SingleInstance::acceptClients() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            // Out of descriptors or memory: start again with a fresh socket shortly.
            closeListener();
            clients_.clear();
            listenLater();
            return;
        }
        if (!peerIsUs(fd)) {
            ::close(fd);
            continue;
        }
        // The oldest has had the longest to speak; a flood of idle clients cannot lock out a launch.
        if (clients_.size() >= kMaxClients) clients_.pop_front();
        auto client = std::make_unique<Client>();
        Client* raw = client.get();
        raw->fd = fd;
        raw->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        raw->deadline = new QTimer(this);
        raw->deadline->setSingleShot(true);
        connect(raw->notifier, &QSocketNotifier::activated, this, [this, raw] { readClient(raw); });
        connect(raw->deadline, &QTimer::timeout, this, [this, raw] { dropClient(raw); });
        raw->deadline->start(kClientMs);
        clients_.push_back(std::move(client));
        // A launch writes its line at once: read it before more clients can push it out.
        readClient(raw);
    }
}

void SingleInstance::dropClient(Client* client) {
    clients_.remove_if([client](const std::unique_ptr<Client>& c) { return c.get() == client; });
}

void SingleInstance::readClient(Client* client) {
    char buffer[kMaxLine + 1];
    const ssize_t n = ::recv(client->fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        dropClient(client);
        return;
    }
    client->line.append(buffer, static_cast<int>(n));
    const int end = client->line.indexOf('\n');
    if (end < 0) {
        if (client->line.size() > kMaxLine) dropClient(client);
        return;
    }
    const QByteArray line = client->line.left(end);
    const int space = line.indexOf(' ');
    const QByteArray word = space < 0 ? line : line.left(space);
    const QByteArray token = space < 0 ? QByteArray() : line.mid(space + 1);
    const bool known = (word == kReopen || word == kPopover) && (space < 0 || isToken(token));
    if (known) ::send(client->fd, kConfirm.constData(), static_cast<std::size_t>(kConfirm.size()),
                      MSG_NOSIGNAL | MSG_DONTWAIT);
    dropClient(client);
    if (!known) return;
    if (word == kReopen)
        emit reopenRequested(token);
    else
        emit popoverRequested(token);
}

}  // namespace app
