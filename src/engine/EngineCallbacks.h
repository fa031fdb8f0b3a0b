#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// A path (or a short status text) and the bytes it adds to the found or freed total.
using Progress = std::function<void(const std::string& path, std::int64_t bytes)>;
// For scan and clean: the running fraction of the module done; inside the walks: an increment.
using ShowPercent = std::function<void(float fraction)>;
using Done = std::function<void()>;

struct EngineCallbacks {
    Progress progress;
    ShowPercent showPercent;
    Done done;
};

}  // namespace engine
