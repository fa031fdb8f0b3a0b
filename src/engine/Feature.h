#pragma once

#include <string>

namespace engine {

// One advertised feature of a module, a row of its overview tab.
struct Feature {
    std::string image;
    std::string description;
};

}  // namespace engine
