#pragma once

#include "pendulum/plot/plot_canvas.h"

namespace pendulum {

// Draws the axes, ticks and labels of the phase plot: 45 canvas operations in
// a fixed order, the omega rows stretched by the vertical scale. Throws
// EInvalidOp at the first row whose truncation leaves the 64-bit range, with
// the operations before it left on the canvas.
void DrawPlotFrame(PlotCanvas& canvas, double verticalScale);

}  // namespace pendulum
