#include "platform/DescriptorBudget.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

DescriptorBudget::DescriptorBudget() { refresh(); }

void DescriptorBudget::refresh() {
    struct rlimit current {};
    rlim_t soft = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &current) == 0 && current.rlim_cur != RLIM_INFINITY) soft = current.rlim_cur;
    const std::size_t limit = std::clamp<std::size_t>(static_cast<std::size_t>(soft / 4), 8, 4096);
    limit_.store(limit, std::memory_order_relaxed);
    // The kernel grows a process's descriptor table by doubling it, and while threads share the
    // table each doubling waits for an RCU grace period with every other open waiting behind it:
    // a walk that opens its first few hundred folders paid milliseconds per step. Growing the
    // table once, up front, to twice the budget (the walks' descriptors and the rest of the
    // program's) costs one such wait at most, and none before the process starts its threads
    // (see below). Twice the budget stays below the soft limit.
    const std::size_t highest = std::max<std::size_t>(std::min<std::size_t>(2 * limit, soft), 1) - 1;
    if (reserved_.load(std::memory_order_relaxed) >= highest) return;
    // Two walks starting at once may both grow it: harmless, the second finds it grown.
    const int probe = ::open("/", O_PATH | O_CLOEXEC);
    if (probe < 0) return;
    const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    ::close(probe);
    if (high < 0) return;  // tried again on the next walk
    ::close(high);
    std::size_t had = reserved_.load(std::memory_order_relaxed);
    while (had < highest && !reserved_.compare_exchange_weak(had, highest, std::memory_order_relaxed)) {
    }
}

DescriptorBudget& DescriptorBudget::shared() {
    static DescriptorBudget* budget = new DescriptorBudget;  // threads may hold it at exit
    return *budget;
}

namespace {
// Made before main, while the process has one thread, the table grows without the wait.
[[maybe_unused]] const DescriptorBudget& grownAtStart = DescriptorBudget::shared();
}  // namespace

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
