#pragma once

#include <QPainter>

#include "pendulum/app/drawing.h"

namespace pendulum {

// Paints the application's shapes, each as it says, with antialiasing, in
// DejaVu Sans for its texts. The page's canvas paints the same list.
void PaintDrawing(QPainter& painter, const Drawing& drawing);

}  // namespace pendulum
