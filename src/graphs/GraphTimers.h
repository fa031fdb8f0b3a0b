#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace graphs {

// The four repeating graph timers of the popover and the dashboard: "cpu" and "memory"
// every 2 s, "disk" and "battery" every 5 s. Each tick calls the handler with its tag.
class GraphTimers : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& tag)>;

    explicit GraphTimers(Handler handler, QObject* parent = nullptr);

    // Stops any running timers first, so none is ever left behind, then schedules four new
    // ones in the order cpu, memory, disk, battery.
    void start();
    // Stops memory, cpu, disk and battery, in that order; the stopped timers stay until the
    // next start replaces them.
    void stop();

    // Tags in the order the timers were scheduled.
    static const QStringList& tags();
    static int intervalFor(const QString& tag);

    // The current timer of a tag (null before the first start).
    QTimer* timer(const QString& tag) const;
    bool isActive(const QString& tag) const;
    int activeCount() const;
    // How many times start has run.
    int generation() const { return generation_; }

private:
    struct Slot {
        QString tag;
        QPointer<QTimer> timer;
    };

    Handler handler_;
    std::vector<Slot> slots_;
    int generation_ = 0;
};

}  // namespace graphs
