#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace app {

// One running Dustpan per user. The first launch takes a lock in the user's private runtime
// folder, keeps it for its whole life and listens on a socket beside it; a later launch finds
// the lock taken, hands its request (with the desktop's activation token) to the socket and
// exits. Only a peer of our own user is believed, on either end.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` must be private to the user (see privateFolder); with any other the claim
    // finds no lock to take.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR when it is ours with mode 0700, else a folder of ours made in the
    // user's state folder (~/.local/state) and checked the same way; empty (with the reason in
    // `problem`) when neither is safe.
    static QString privateFolder(QString* problem = nullptr);
    // Whether the folder is a real folder (not a link) owned by us with mode 0700, in a folder
    // that no other user (but the system) can change.
    static bool isPrivateFolder(const QString& folder);
    // The token the desktop gave this launch for bringing a window forward, if any.
    static QByteArray launchToken();

    enum class Request { Reopen, Popover };
    enum class Claim { First, Running, Unavailable };

    // Takes the lock (kept until the object goes) and starts listening; Running when another
    // process holds it, Unavailable without a usable folder.
    Claim claim();
    // Gives the request to the instance that holds the lock; true once it confirmed.
    bool notifyRunningInstance(Request request = Request::Reopen, const QByteArray& token = launchToken(),
                               int timeoutMs = 5000) const;
    // Whether the socket is open for requests now (it reopens itself after an error).
    bool isListening() const { return listener_ >= 0; }

    QString socketPath() const;
    QString lockPath() const;

signals:
    // Another launch asked this instance to come forward, or to open its popover.
    void reopenRequested(const QByteArray& token);
    void popoverRequested(const QByteArray& token);

private:
    struct Client;

    bool listen();
    void closeListener();
    void listenLater();
    void acceptClients();
    void readClient(Client* client);
    void dropClient(Client* client);

    QString folder_;
    int lock_ = -1;
    int listener_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    QTimer* relisten_ = nullptr;
    std::list<std::unique_ptr<Client>> clients_;
};

}  // namespace app
