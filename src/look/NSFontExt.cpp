#include "look/NSFontExt.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace look {

namespace {

// The graphs' columns (47 pixels for four entries on a 400-wide view) and 60-pixel captions
// are made for a compact face; the desktop's general face is often much wider (DejaVu Sans
// cuts "Current Capacity: 3100 mAh " even on a 520-wide view), so the graphs keep one face.
QFont graphFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont NSFontExt::barChartLegendNameFont() { return graphFont(11, true); }

QFont NSFontExt::barChartLegendSizeTextFont() { return graphFont(11, false); }

QFont NSFontExt::pieChartLegendFont() { return graphFont(9, false); }

QString NSFontExt::installedFamily(const std::string& name) {
    if (name == "Arial") return QStringLiteral("Liberation Sans");
    if (name == "Times-Roman") return QStringLiteral("Liberation Serif");
    return QString::fromStdString(name);
}

QFont NSFontExt::fontWithName(const std::string& name, double size) {
    QFont font(installedFamily(name));
    // A pixel size must be at least 1; a size that is no number keeps the default 12.
    long pixels = std::isfinite(size) ? std::lround(std::clamp(size, 1.0, 1000.0)) : 12;
    font.setPixelSize(static_cast<int>(pixels));
    return font;
}

}  // namespace look
