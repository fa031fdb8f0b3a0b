#pragma once

#include <QString>

namespace tabs {

// The arithmetic the scan tabs show, in single precision like the engine's fractions.
class ScanFraction {
public:
    // Module `moduleIndex`'s fraction `fraction` as a share of the whole catalogue of
    // `moduleCount` entries: (i - 1) / (n - 1) + p / (n - 1).
    static float overall(int moduleIndex, int moduleCount, float fraction);
    // floor(100 * fraction) followed by "%", not clamped; "--%" for a fraction that is not a
    // finite number.
    static QString percentTitle(float fraction);
};

}  // namespace tabs
