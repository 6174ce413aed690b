#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pendulum {

// The pixels of a line from (x0, y0) to (x1, y1), end pixel excluded, that
// fall inside a width x height image. Step i of the major axis moves the minor
// coordinate by i * minor / major rounded half up, which is Bresenham's choice
// in closed form. The steps are limited to the image's extent on the major
// axis up front, so a line with coordinates far outside costs nothing and no
// product can overflow.
template <class Plot>
void ForEachLinePixel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                      std::int64_t height, Plot&& plot)
{
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t major = xMajor ? std::abs(dx) : std::abs(dy);
    if (major == 0)
        return;
    const std::int64_t minor = xMajor ? std::abs(dy) : std::abs(dx);
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    // Steps i in [0, major) whose major coordinate lies in [0, majorLimit).
    std::int64_t first = 0;
    std::int64_t last = major - 1;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorLimit - 1));
        last = std::min(last, majorStart);
    }
    // Products of two pixel distances and a factor of 2 pass 2^63.
    __extension__ typedef __int128 Int128;
    for (std::int64_t i = first; i <= last; ++i) {
        const auto shift =
            static_cast<std::int64_t>((static_cast<Int128>(2) * i * minor + major) / (static_cast<Int128>(2) * major));
        const std::int64_t m = minorStart + minorSign * shift;
        if (m < 0 || m >= minorLimit)
            continue;
        const std::int64_t n = majorStart + majorSign * i;
        if (xMajor)
            plot(static_cast<int>(n), static_cast<int>(m));
        else
            plot(static_cast<int>(m), static_cast<int>(n));
    }
}

}  // namespace pendulum
