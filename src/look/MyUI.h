#pragma once

#include <cstdint>
#include <string>

namespace look {

// One theme record: a font, a text colour (components 0 to 255, alpha 0 to 1) and a button
// background that is drawn only when balpha is above 0.
struct MyUI {
    std::string name = "Arial";
    double size = 12;
    std::int64_t weight = 12;  // carried along; fonts are made from name and size only
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    double bred = 0;
    double bgreen = 0;
    double bblue = 0;
    double balpha = 0;

    MyUI() = default;
    MyUI(std::string name, double size, std::int64_t weight, double red, double green, double blue, double alpha,
         double bred, double bgreen, double bblue, double balpha)
        : name(std::move(name)), size(size), weight(weight), red(red), green(green), blue(blue), alpha(alpha),
          bred(bred), bgreen(bgreen), bblue(bblue), balpha(balpha) {}

    bool operator==(const MyUI&) const = default;
};

}  // namespace look
