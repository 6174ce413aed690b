#pragma once

#include <QRect>

#include "pendulum/sim/plot_area.h"

namespace pendulum {

// The layout's boxes as Qt takes them.
inline QRect ToQRect(const PixelBox& box) { return QRect(box.left, box.top, box.width, box.height); }

}  // namespace pendulum
