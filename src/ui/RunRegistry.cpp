/*
 * Counts overlapping runs per module in a map and signals just the edges, when the first run
 * begins and the last one ends.
 */
#include "ui/RunRegistry.h"

namespace ui {

RunRegistry& RunRegistry::shared() {
    static RunRegistry* registry = new RunRegistry;
    return *registry;
}

void RunRegistry::begin(int moduleIndex) {
    if (++runs_[moduleIndex] == 1) emit runningChanged(moduleIndex, true);
}

void RunRegistry::end(int moduleIndex) {
    auto found = runs_.find(moduleIndex);
    if (found == runs_.end()) return;
    if (--*found > 0) return;
    runs_.erase(found);
    emit runningChanged(moduleIndex, false);
}

bool RunRegistry::isRunning(int moduleIndex) const { return runs_.value(moduleIndex) > 0; }

void RunRegistry::reset() {
    // The keys are copied and the map emptied before emitting, so a slot that calls isRunning
    // already gets false.
    const QList<int> running = runs_.keys();
    runs_.clear();
    for (int module : running) emit runningChanged(module, false);
}

}  // namespace ui
