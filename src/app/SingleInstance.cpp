/*
 * Passes one-line requests from a later launch to the instance already running, over a local
 * socket. A launch calls notifyRunningInstance() first and listen() only if that returns false,
 * because listen() removes a socket that stands in its way. From then on each known request line
 * that arrives becomes a signal.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace app {

namespace {
const QByteArray kReopen = "reopen\n";
const QByteArray kPopover = "popover\n";
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::defaultSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The user id keeps the sockets of different users apart when the folder is the shared
    // temporary one.
    return folder + QStringLiteral("/dustpan-%1.socket").arg(::getuid());
}

bool SingleInstance::notifyRunningInstance(Request request) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(request == Request::Popover ? kPopover : kReopen);
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    // A repeated call makes no second server; it reports how the first one stands.
    if (server_) return server_->isListening();
    server_ = new QLocalServer(this);
    // Takes effect only when set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        // Left behind by a run that ended without closing it; nobody answered on it.
        QLocalServer::removeServer(socketPath_);
        if (!server_->listen(socketPath_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only the one known request; anything else is ignored.
                while (socket->canReadLine()) {
                    // readLine() keeps the newline, so the constants compared below end in one
                    // too.
                    const QByteArray line = socket->readLine(64);
                    if (line == kReopen) emit reopenRequested();
                    if (line == kPopover) emit popoverRequested();
                }
                // What remains here has no newline yet. A short piece waits for its rest; more
                // than 64 bytes cannot be a request, and the connection is dropped.
                if (socket->bytesAvailable() > 64) socket->abort();
            });
        }
    });
    return true;
}

}  // namespace app
