#pragma once

#include <QPointF>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pendulum/cli/plot_axis.h"

namespace pendulum {

// The points of a study command's plot in bounded memory. Up to a million
// points are kept as they are; beyond that they are binned on a 2048 x 2048
// grid over their bounding box (a bit per cell, finer than the plot's
// pixels), so a sweep of millions of values draws the same picture within a
// fraction of a pixel in constant memory. The exact extremes are kept apart,
// so the axes come out as they would from all the points.
class PointCloud {
public:
    void Add(double x, double y);

    // The points to draw: all of them, or the centres of the occupied cells.
    std::vector<QPointF> Points() const;
    // The extent of every point added, for the axes.
    AxisRange XExtent() const { return {minX_, maxX_}; }
    AxisRange YExtent() const { return {minY_, maxY_}; }
    bool Empty() const { return count_ == 0; }

private:
    static constexpr std::size_t kExactLimit = std::size_t{1} << 20;
    static constexpr int kCells = 2048;

    void StartGrid();
    void Bin(double x, double y);
    void Regrid(double x, double y);  // widens the box to take (x, y)

    std::int64_t count_ = 0;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    std::vector<QPointF> exact_;
    bool gridded_ = false;
    AxisRange boxX_, boxY_;
    std::vector<bool> occupied_;
};

}  // namespace pendulum
