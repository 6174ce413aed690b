#pragma once

#include <QImage>

namespace pendulum {

// The plotting area as the window shows it: the yellow rectangle with its
// black 1-pixel border, and over it the part of a run layer (a RasterCanvas
// image of the whole client area) that lies within the area.
QImage PlotAreaImage(const QImage& runLayer);

}  // namespace pendulum
