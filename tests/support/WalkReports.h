#pragma once

#include "engine/EngineCallbacks.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Collects the progress reports and percent steps a walk or scan posts to the main queue.
struct WalkReports {
    std::vector<std::pair<std::string, std::int64_t>> progress;
    std::vector<float> percent;
    engine::Progress onProgress() {
        return [this](const std::string& p, std::int64_t b) { progress.emplace_back(p, b); };
    }
    engine::ShowPercent onPercent() {
        return [this](float f) { percent.push_back(f); };
    }
    void collect() { platform::MainQueue::shared().drain(); }
    float total() const { return std::accumulate(percent.begin(), percent.end(), 0.0f); }
};

}  // namespace testsupport
