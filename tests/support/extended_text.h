#pragma once

// Extended values in failure messages, on either kind of Extended: the bits
// as the x87 stores them, and the nearest double for the reader.

#include <cstdio>
#include <string>

#include "pendulum/sim/extended.h"

namespace pendulum {

inline std::string ExtendedText(Extended value)
{
    const ExtendedBits bits = BitsOf(value);
    char text[80];
    std::snprintf(text, sizeof text, "%04x:%016llx (%.17g)", static_cast<unsigned>(bits.signAndExponent),
                  static_cast<unsigned long long>(bits.significand), static_cast<double>(value));
    return text;
}

}  // namespace pendulum
