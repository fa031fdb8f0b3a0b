#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

class QLabel;

namespace tabs {

// Shows the latest path a scan reported without repainting on every report: a scan of a real
// home reports hundreds of thousands of paths in seconds, far more than anyone can read or a
// label can lay out. The first report is shown at once, later ones at most once per interval,
// and flush() shows the last one before a completion text replaces it.
class PathLabelThrottle : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    using Apply = std::function<void(const QString& text)>;

    // 34 ms keeps the label under 30 updates a second.
    static constexpr std::chrono::milliseconds kInterval{34};

    explicit PathLabelThrottle(Apply apply, QObject* parent = nullptr);
    // Sets a label's text restyled with "scanning_path_font", as the scan tabs show paths.
    static Apply scanningLabel(QLabel* label);

    // Takes a reported path; shows it now when the interval has passed since the last update,
    // otherwise keeps it for the timer (a later report replaces it).
    void report(const std::string& path);
    // Shows the kept path now, if any; nothing is left for the timer.
    void flush();
    // Shows the kept path, then `text` (a completion text) in its place.
    void finish(const QString& text);
    // Forgets the kept path (a new scan starts); the next report shows at once.
    void reset();

    bool hasPending() const { return pending_; }
    bool timerActive() const { return timer_.isActive(); }
    // How many times the label was set, for measurements.
    long updates() const { return updates_; }

    // Tests drive the clock by hand.
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

private:
    void show();
    void armAfter(Clock::duration since);
    void onTimer();

    Apply apply_;
    std::function<Clock::time_point()> clock_;
    QTimer timer_;
    std::string latest_;
    bool pending_ = false;
    bool shownOnce_ = false;
    Clock::time_point lastShown_{};
    long updates_ = 0;
};

}  // namespace tabs
