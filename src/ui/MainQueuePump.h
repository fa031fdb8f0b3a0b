#pragma once

#include "platform/Dispatch.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>

namespace ui {

// Delivers the engine's main queue on the Qt event loop: whenever blocks arrive it runs them
// for at most `budget` per turn of the loop and then lets the loop paint and handle input
// before the next turn, so a scan that posts a flood of reports never freezes the window.
class MainQueuePump : public QObject {
    Q_OBJECT
public:
    explicit MainQueuePump(platform::MainQueue& queue = platform::MainQueue::shared(),
                           std::chrono::microseconds budget = std::chrono::milliseconds(4), QObject* parent = nullptr);
    ~MainQueuePump() override;

    // The longest turn so far, for measurements.
    std::chrono::steady_clock::duration longestTurn() const { return longest_; }
    std::size_t turns() const { return turns_; }

private:
    struct Link;
    void schedule();
    void turn();

    platform::MainQueue& queue_;
    std::chrono::microseconds budget_;
    std::shared_ptr<Link> link_;
    std::atomic<bool> scheduled_{false};
    std::chrono::steady_clock::duration longest_{};
    std::size_t turns_ = 0;
};

}  // namespace ui
