/*
 * Formats a byte count with integer arithmetic alone, so no binary fraction can disturb a digit.
 * Counts below 1000 are answered directly; larger ones climb the unit table, rounded afresh at
 * each unit, until fewer than 1000 of that unit remain.
 */
#include "platform/ByteCountFormatter.h"

namespace platform {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr Unit kUnits[] = {{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}};

}  // namespace

std::string ByteCountFormatter::format(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    const bool negative = bytes < 0;
    // Work on the magnitude in 128 bits so INT64_MIN and rounding can't overflow.
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(static_cast<__int128>(bytes)))
                                           : static_cast<unsigned __int128>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude == 1) return sign + "1 byte";
    if (magnitude < 1000) return sign + std::to_string(static_cast<unsigned>(magnitude)) + " bytes";

    unsigned __int128 unitSize = 1000;
    for (std::size_t u = 0; u < std::size(kUnits); ++u, unitSize *= 1000) {
        unsigned __int128 scale = 1;
        for (int d = 0; d < kUnits[u].decimals; ++d) scale *= 10;
        // Rounded to the unit's decimals, half away from zero.
        unsigned __int128 scaled = (magnitude * scale * 2 + unitSize) / (unitSize * 2);
        // Tested after rounding, so "1000 KB" never appears: 999,500 bytes round to 1000 KB, move
        // on to MB, where scaled is 10, and come out as "1 MB".
        if (scaled >= 1000 * scale && u + 1 < std::size(kUnits)) continue;

        std::string text = std::to_string(static_cast<unsigned long long>(scaled / scale));
        unsigned long long fraction = static_cast<unsigned long long>(scaled % scale);
        int decimals = kUnits[u].decimals;
        // 1,500,000,000 bytes give scaled 150 in GB; the fraction 50 shrinks to 5 with one decimal
        // left, hence "1.5 GB".
        while (decimals > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        if (decimals > 0) {
            std::string digits = std::to_string(fraction);
            // Puts back the zeros that a number loses in front: 1,050,000,000 bytes leave fraction
            // 5 with two decimals, which must read "1.05", not "1.5".
            text += "." + std::string(static_cast<std::size_t>(decimals) - digits.size(), '0') + digits;
        }
        return sign + text + " " + kUnits[u].name;
    }
    return sign + "0 KB";  // unreachable: EB always fits
}

}  // namespace platform
