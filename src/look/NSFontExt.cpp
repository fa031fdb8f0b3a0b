#include "look/NSFontExt.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace look {

namespace {

QFont systemFont(int pixelSize, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont NSFontExt::barChartLegendNameFont() { return systemFont(11, true); }

QFont NSFontExt::barChartLegendSizeTextFont() { return systemFont(11, false); }

QFont NSFontExt::pieChartLegendFont() { return systemFont(9, false); }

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
