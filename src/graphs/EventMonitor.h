#pragma once

#include <QMetaObject>

#include <functional>
#include <optional>

class QEvent;

namespace graphs {

// Watches for presses that go to other programs. A program on Linux cannot see those
// (Wayland forbids it), so the application losing activation stands for such a press: the
// handler gets it, with no event.
class EventMonitor {
public:
    enum Mask : unsigned { LeftMouseDown = 2 };
    using Handler = std::function<void(const QEvent* event)>;

    EventMonitor(unsigned mask, Handler handler);
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    void start();
    // Removes the installed monitor; a second stop removes nothing.
    void stop();

    bool isStarted() const { return monitor.has_value(); }
    unsigned mask() const { return mask_; }
    // How many monitors stop has removed (tests).
    int removals() const { return removals_; }

    std::optional<QMetaObject::Connection> monitor;

private:
    unsigned mask_;
    Handler handler_;
    int removals_ = 0;
};

}  // namespace graphs
