#include "tabs/ScanFraction.h"

#include <cmath>

namespace tabs {

float ScanFraction::overall(int moduleIndex, int moduleCount, float fraction) {
    const float span = static_cast<float>(moduleCount - 1);
    return static_cast<float>(moduleIndex - 1) / span + fraction / span;
}

QString ScanFraction::percentTitle(float fraction) {
    const float hundredths = std::floor(100.0f * fraction);
    if (!std::isfinite(hundredths)) return QStringLiteral("--%");
    // Adding 0 turns -0 into 0; the fixed notation keeps huge values whole, never as an int.
    return QString::number(static_cast<double>(hundredths) + 0.0, 'f', 0) + QLatin1Char('%');
}

}  // namespace tabs
