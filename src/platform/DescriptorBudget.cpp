/*
 * Keeps one process-wide count of folder descriptors against a limit derived from the soft
 * descriptor limit. Walks call refresh first, then pair each successful tryAcquire or acquire with
 * one release. The counters guard no other data, so relaxed atomics are enough.
 */
#include "platform/DescriptorBudget.h"

#include <algorithm>
#include <sys/resource.h>

namespace platform {

DescriptorBudget::DescriptorBudget() { refresh(); }

void DescriptorBudget::refresh() {
    struct rlimit limit {};
    rlim_t soft = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) soft = limit.rlim_cur;
    // A soft limit of 20 gives 5, raised to 8; 1,000,000 gives 250,000, cut to 4,096.
    limit_.store(std::clamp<std::size_t>(static_cast<std::size_t>(soft / 4), 8, 4096), std::memory_order_relaxed);
}

DescriptorBudget& DescriptorBudget::shared() {
    static DescriptorBudget* budget = new DescriptorBudget;  // threads may hold it at exit
    return *budget;
}

bool DescriptorBudget::tryAcquire() {
    std::size_t used = used_.load(std::memory_order_relaxed);
    while (used < limit()) {
        // A failed exchange reloads used, so the loop checks the limit again with the current
        // count.
        if (used_.compare_exchange_weak(used, used + 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

// May push the count past the limit; tryAcquire then fails until enough releases bring it back
// below.
void DescriptorBudget::acquire() { used_.fetch_add(1, std::memory_order_relaxed); }

void DescriptorBudget::release() { used_.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace platform
