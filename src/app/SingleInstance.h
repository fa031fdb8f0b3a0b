#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace app {

// One running Dustpan per user: the first launch listens on a socket in the user's runtime
// folder; a later launch tells it to come forward and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    enum class Request { Reopen, Popover };

    // True when another instance answered and was given the request.
    bool notifyRunningInstance(Request request = Request::Reopen) const;
    // Starts listening (replacing a socket left by a crashed run); false when it cannot.
    bool listen();
    const QString& socketPath() const { return socketPath_; }

signals:
    // Another launch asked this instance to come forward, or to open its popover.
    void reopenRequested();
    void popoverRequested();

private:
    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

}  // namespace app
