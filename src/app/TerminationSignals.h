#pragma once

#include <QObject>

namespace app {

// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in a terminal) reach the event loop as a
// signal of this object instead of killing the process, so the run ends as a quit from the
// menu does. The handlers only write to a pipe; the loop reads it.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;

    // Whether one of the signals arrived since the handlers were installed.
    static bool received();

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();
};

}  // namespace app
