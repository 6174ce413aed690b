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

}  // namespace pendulum
