#pragma once

#include <QColor>
#include <QRect>

#include "pendulum/plot/colors.h"
#include "pendulum/sim/plot_area.h"

namespace pendulum {

// The layout's boxes and the named colours as Qt takes them.
inline QRect ToQRect(const PixelBox& box) { return QRect(box.left, box.top, box.width, box.height); }
inline QRgb ToQRgb(Rgb color) { return qRgb(color.red, color.green, color.blue); }
inline QColor ToQColor(Rgb color) { return QColor(color.red, color.green, color.blue); }

}  // namespace pendulum
