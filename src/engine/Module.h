#pragma once

#include "Category.h"
#include "Feature.h"

#include <string>
#include <vector>

namespace engine {

// One catalogue entry: a section of the main window.
struct Module {
    std::string title;
    std::string image;
    std::string tab;
    std::string description;
    std::vector<Feature> features;
    std::vector<Category> categories;
};

}  // namespace engine
