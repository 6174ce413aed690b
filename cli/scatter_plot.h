#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace pendulum {

struct AxisRange {
    double low = 0;
    double high = 0;
};

// The range a plot shows: the one given, unless it is empty (low == high);
// then the data's extent with a 5% margin, or -1..1 without data.
AxisRange PlotRange(AxisRange given, std::optional<AxisRange> extent);

// A plot of points, one pixel each, with a box, ticks and labelled axes, for
// the study commands' PNG output. A range left empty (low == high) follows
// the data.
QImage ScatterPlot(const std::vector<QPointF>& points, const QString& xLabel, const QString& yLabel,
                   AxisRange xRange = {}, AxisRange yRange = {});

}  // namespace pendulum
