#include "tabs/PathLabelThrottle.h"

#include "look/UIInfo.h"
#include "look/UIUtil.h"

#include <QLabel>
#include <QPointer>

namespace tabs {

PathLabelThrottle::PathLabelThrottle(Apply apply, QObject* parent)
    : QObject(parent), apply_(std::move(apply)), clock_([] { return Clock::now(); }) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PathLabelThrottle::onTimer);
}

PathLabelThrottle::Apply PathLabelThrottle::scanningLabel(QLabel* label) {
    return [label = QPointer<QLabel>(label)](const QString& text) {
        if (label) look::UIUtil::setTextAttribute(label, text, look::UIInfo::nsMyUI("scanning_path_font"));
    };
}

void PathLabelThrottle::report(const std::string& path) {
    latest_ = path;  // assignment reuses the buffer, so a flood of reports allocates little
    pending_ = true;
    if (timer_.isActive()) return;
    const Clock::time_point now = clock_();
    if (!shownOnce_ || now - lastShown_ >= kInterval) {
        show();
        return;
    }
    armAfter(now - lastShown_);
}

void PathLabelThrottle::flush() {
    timer_.stop();
    if (pending_) show();
}

void PathLabelThrottle::finish(const QString& text) {
    flush();
    if (apply_) apply_(text);
}

void PathLabelThrottle::reset() {
    timer_.stop();
    pending_ = false;
    shownOnce_ = false;
    latest_.clear();
}

void PathLabelThrottle::show() {
    pending_ = false;
    shownOnce_ = true;
    lastShown_ = clock_();
    ++updates_;
    if (apply_) apply_(QString::fromStdString(latest_));
}

void PathLabelThrottle::armAfter(Clock::duration since) {
    // Rounded up, so the timer never fires before the interval is over.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(kInterval - since));
}

void PathLabelThrottle::onTimer() {
    if (!pending_) return;
    // A timer may fire a little early; wait out the rest rather than update too often.
    const Clock::duration since = clock_() - lastShown_;
    if (since < kInterval) {
        armAfter(since);
        return;
    }
    show();
}

}  // namespace tabs
