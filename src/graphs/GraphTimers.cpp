/*
 * Runs one repeating timer per tag and passes the tag of each timeout to a single handler. Each
 * start discards the old timers and builds new ones, while stop just halts them, so a stopped
 * timer can still be looked up.
 */
#include "graphs/GraphTimers.h"

namespace graphs {

GraphTimers::GraphTimers(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

const QStringList& GraphTimers::tags() {
    static const QStringList order{QStringLiteral("cpu"), QStringLiteral("memory"), QStringLiteral("disk"),
                                   QStringLiteral("battery")};
    return order;
}

int GraphTimers::intervalFor(const QString& tag) {
    if (tag == QLatin1String("cpu") || tag == QLatin1String("memory")) return 2000;
    if (tag == QLatin1String("disk") || tag == QLatin1String("battery")) return 5000;
    // A QTimer with interval 0 fires whenever the event loop is idle, so a tag added to tags()
    // needs its own interval here.
    return 0;
}

void GraphTimers::start() {
    stop();
    // A QPointer turns null if its timer was destroyed elsewhere, and deleting null does nothing.
    for (Slot& slot : slots_) delete slot.timer.data();
    slots_.clear();
    ++generation_;
    for (const QString& tag : tags()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(tag);
        timer->setInterval(intervalFor(tag));
        connect(timer, &QTimer::timeout, this, [this, tag] {
            if (handler_) handler_(tag);
        });
        timer->start();
        slots_.push_back({tag, timer});
    }
}

void GraphTimers::stop() {
    // A tag added to tags() must be listed here too, or its timer keeps running after stop.
    static const char* const order[] = {"memory", "cpu", "disk", "battery"};
    for (const char* tag : order) {
        if (QTimer* t = timer(QLatin1String(tag))) t->stop();
    }
}

QTimer* GraphTimers::timer(const QString& tag) const {
    for (const Slot& slot : slots_) {
        if (slot.tag == tag) return slot.timer;
    }
    return nullptr;
}

bool GraphTimers::isActive(const QString& tag) const {
    QTimer* t = timer(tag);
    return t && t->isActive();
}

int GraphTimers::activeCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += slot.timer && slot.timer->isActive();
    return count;
}

}  // namespace graphs
