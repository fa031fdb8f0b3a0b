/*
 * Connects the application's state changes to a handler, which runs on each change to a state
 * other than active.
 */
#include "graphs/EventMonitor.h"

#include <QGuiApplication>

namespace graphs {

EventMonitor::EventMonitor(unsigned mask, Handler handler) : mask_(mask), handler_(std::move(handler)) {}

// The connected lambda holds this, so it must not outlive the object.
EventMonitor::~EventMonitor() { stop(); }

void EventMonitor::start() {
    // Drops an earlier connection, so a repeated start can't call the handler twice per change.
    stop();
    if (!qGuiApp) return;
    monitor = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                               [this](Qt::ApplicationState state) {
                                   if (state != Qt::ApplicationActive && handler_) handler_(nullptr);
                               });
}

void EventMonitor::stop() {
    if (!monitor) return;
    QObject::disconnect(*monitor);
    monitor.reset();
    ++removals_;
}

}  // namespace graphs
