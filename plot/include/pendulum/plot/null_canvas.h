#pragma once

#include "pendulum/plot/plot_canvas.h"

namespace pendulum {

// A surface that keeps nothing, for a run whose picture nobody will see: the
// run's numbers do not depend on what it draws, and drawing nothing needs
// neither pixels nor fonts.
class NullCanvas final : public PlotCanvas {
public:
    void SetPenColor(Rgb) override {}
    void SetBrushColor(Rgb) override {}
    void MovePenTo(std::int32_t, std::int32_t) override {}
    void LineTo(std::int32_t, std::int32_t) override {}
    void DrawTextAt(std::int32_t, std::int32_t, std::string_view) override {}
    void SetPixel(std::int32_t, std::int32_t, Rgb) override {}
};

}  // namespace pendulum
