#pragma once

#include <cstdint>

namespace pendulum {

// The main window's client area at 96 dots per inch, as the headless tool
// draws on it: large enough for the plotting area, the fields and their
// labels, the read-outs, the buttons and the credit lines. (The window's own
// surface has the outer size, 1032 x 776, since the client area takes what
// the window manager's frame leaves of it.) Both draw with the same
// coordinates, so both put every pixel of a run in the same place.
inline constexpr std::int32_t kClientWidth = 1024;
inline constexpr std::int32_t kClientHeight = 742;

// The yellow plotting area with its black 1-pixel border: client columns 13
// to 768 and rows 24 to 640.
inline constexpr std::int32_t kPlotAreaLeft = 13;
inline constexpr std::int32_t kPlotAreaTop = 24;
inline constexpr std::int32_t kPlotAreaWidth = 756;
inline constexpr std::int32_t kPlotAreaHeight = 617;

}  // namespace pendulum
