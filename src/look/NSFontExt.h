#pragma once

#include <QFont>
#include <string>

namespace look {

// The graphs' named fonts and the theme's font making. Sizes are device-independent
// pixels, so every font gets a pixel size.
class NSFontExt {
public:
    // Bold, 11, in the graphs' own face: the names in the graphs' legends.
    static QFont barChartLegendNameFont();
    // Regular, 11: the values in the legends and the graphs' captions.
    static QFont barChartLegendSizeTextFont();
    // Regular, 9.
    static QFont pieChartLegendFont();

    // The face `name` at `size` pixels. "Arial" and "Times-Roman" are not shipped here and
    // map to their metric-compatible Liberation faces; an unknown face falls back to the
    // font system's choice.
    static QFont fontWithName(const std::string& name, double size);
    // The installed face used for a theme face name.
    static QString installedFamily(const std::string& name);
};

}  // namespace look
