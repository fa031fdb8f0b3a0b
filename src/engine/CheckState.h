#pragma once

#include <cstdint>

namespace engine {

// Tick state: 1 ticked, 0 not ticked, -1 mixed (only the parent rule produces it).
using CheckState = std::int64_t;

}  // namespace engine
