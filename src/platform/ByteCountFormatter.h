#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Byte counts as people read them: decimal units, "Zero KB" for nothing, "1 byte" and
// "N bytes" below 1000, KB without decimals, MB with one, GB and larger with two, trailing
// zeros dropped, and always a point as the decimal separator.
class ByteCountFormatter {
public:
    static std::string format(std::int64_t bytes);
};

}  // namespace platform
