#pragma once

namespace engine {

// A deep walk filter's answer for one item: whether it is listed and whether the walk goes in.
enum class FilterType { SkipSelf, SkipChildren, SkipSelfAndChildren, NoSkip };

}  // namespace engine
