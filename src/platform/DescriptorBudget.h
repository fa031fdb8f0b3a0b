#pragma once

#include <atomic>
#include <cstddef>

namespace platform {

// The open folder descriptors every walk of the process may hold between them: a quarter of
// the soft descriptor limit (256 at the usual 1,024), so the walks never starve the rest of
// the program and any depth can be walked. A thread always gets the one descriptor of the
// folder it is reading (acquire); folders opened ahead for later wait their turn when the
// budget is spent (tryAcquire) and are opened by path when they come up.
class DescriptorBudget {
public:
    static DescriptorBudget& shared();

    // Reads the soft limit again (each walk starts with it; a process may lower its limit) and
    // grows the descriptor table to hold the budget.
    void refresh();
    bool tryAcquire();
    void acquire();
    void release();

    std::size_t limit() const { return limit_.load(std::memory_order_relaxed); }
    std::size_t inUse() const { return used_.load(std::memory_order_relaxed); }

private:
    DescriptorBudget();
    std::atomic<std::size_t> limit_{8};
    std::atomic<std::size_t> used_{0};
    std::atomic<std::size_t> reserved_{0};  // the highest descriptor number the table was grown to
};

}  // namespace platform
