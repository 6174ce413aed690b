#pragma once

// The plotting area's place in the window's client area (at 96 dots per
// inch), and the pixel that the run's states are mapped around. The core maps
// states to pixels here, the frame draws its axes here, and every front end
// places the area here: all of them read these numbers.

#include <cstdint>

namespace pendulum {

struct PixelBox {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // The first column and row past the box.
    constexpr std::int32_t Right() const { return left + width; }
    constexpr std::int32_t Bottom() const { return top + height; }

    friend constexpr bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The yellow plotting area with its black 1-pixel border: client columns 13
// to 768 and rows 24 to 640.
inline constexpr PixelBox kPlotArea{13, 24, 756, 617};

// Where theta = 0 and omega = 0 lie: half the area's width and height,
// rounded up, from its left and top edges.
inline constexpr std::int32_t kPlotOriginX = kPlotArea.left + (kPlotArea.width + 1) / 2;
inline constexpr std::int32_t kPlotOriginY = kPlotArea.top + (kPlotArea.height + 1) / 2;
static_assert(kPlotOriginX == 391 && kPlotOriginY == 333);

}  // namespace pendulum
