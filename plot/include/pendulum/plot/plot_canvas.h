#pragma once

#include <cstdint>
#include <string_view>

#include "pendulum/plot/colors.h"

namespace pendulum {

// Text is drawn in a sans-serif face with 11-pixel characters, each line in
// cells 13 pixels high.
inline constexpr int kTextCharacterHeight = 11;
inline constexpr int kTextCellHeight = 13;

// The drawing surface of the window's client area: signed 32-bit pixel
// coordinates, origin top left, rows growing downward; whatever falls outside
// the surface is clipped. It holds a pen colour, a brush colour, a font and a
// current position.
class PlotCanvas {
public:
    virtual ~PlotCanvas() = default;

    // Solid 1-pixel pen for the lines drawn from now on.
    virtual void SetPenColor(Rgb color) = 0;
    // Background of the text cells drawn from now on.
    virtual void SetBrushColor(Rgb color) = 0;
    virtual void MovePenTo(std::int32_t x, std::int32_t y) = 0;
    // A line from the current position to (x, y) without its end pixel; then
    // (x, y) is the current position.
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    // Fills the text's cells with the brush colour and draws the text in the
    // font colour, the cells' top-left corner at (x, y); the current position
    // moves to (x + text width, y).
    virtual void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) = 0;
    virtual void SetPixel(std::int32_t x, std::int32_t y, Rgb color) = 0;
};

}  // namespace pendulum
