#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <vector>

namespace pendulum {

struct AxisRange {
    double low = 0;
    double high = 0;
};

// A plot of points, one pixel each, with a box, ticks and labelled axes, for
// the study commands' PNG output. A range left empty (low == high) follows
// the data.
QImage ScatterPlot(const std::vector<QPointF>& points, const QString& xLabel, const QString& yLabel,
                   AxisRange xRange = {}, AxisRange yRange = {});

}  // namespace pendulum
