#include "ui/MainQueuePump.h"

#include <QMetaObject>

#include <map>
#include <memory>
#include <mutex>

namespace ui {

// Lets posting threads reach the pump only while it exists.
struct MainQueuePump::Link {
    std::mutex mutex;
    MainQueuePump* pump = nullptr;
};

namespace {

// Which pump's wakeup each queue holds now, so a pump going away clears only its own.
std::mutex ownersMutex;
std::map<const platform::MainQueue*, std::weak_ptr<void>>& owners() {
    static std::map<const platform::MainQueue*, std::weak_ptr<void>> table;
    return table;
}

}  // namespace

MainQueuePump::MainQueuePump(platform::MainQueue& queue, std::chrono::microseconds budget, QObject* parent)
    : QObject(parent), queue_(queue), budget_(budget), link_(std::make_shared<Link>()) {
    link_->pump = this;
    std::lock_guard owner(ownersMutex);
    owners()[&queue_] = link_;
    queue_.setWakeup([link = link_] {
        std::lock_guard lock(link->mutex);
        if (link->pump) link->pump->schedule();
    });
}

MainQueuePump::~MainQueuePump() {
    {
        std::lock_guard lock(link_->mutex);
        link_->pump = nullptr;
    }
    std::lock_guard owner(ownersMutex);
    auto found = owners().find(&queue_);
    if (found == owners().end() || found->second.lock() != link_) return;
    owners().erase(found);
    queue_.setWakeup({});
}

void MainQueuePump::schedule() {
    if (scheduled_.exchange(true)) return;
    QMetaObject::invokeMethod(this, &MainQueuePump::turn, Qt::QueuedConnection);
}

void MainQueuePump::turn() {
    scheduled_ = false;
    auto start = std::chrono::steady_clock::now();
    queue_.drainFor(budget_);
    longest_ = std::max(longest_, std::chrono::steady_clock::now() - start);
    ++turns_;
    // What is left waits for the next turn, after the events queued meanwhile.
    if (queue_.pending() > 0) schedule();
}

}  // namespace ui
