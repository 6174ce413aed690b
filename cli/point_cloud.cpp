/*
 * Collects a figure's points in bounded memory. Add keeps finite points as they are until there
 * are more than kExactLimit; StartGrid then moves them into a kCells by kCells grid of occupied
 * flags, and from there on Bin marks cells and Regrid enlarges the box for a point outside it.
 * Points gives back the exact list or, once gridded, the centres of the occupied cells.
 */
#include "pendulum/cli/point_cloud.h"

#include <algorithm>
#include <cmath>

namespace pendulum {
namespace {

int CellOf(double value, const AxisRange& box, int cells)
{
    const double span = box.high - box.low;
    if (!(span > 0))
        return 0;
    // The clamp puts a value on the upper edge into the last cell: with 4 cells on 0 to 1, 0.6
    // gives cell 2, and 1 gives 4, clamped to 3.
    const auto cell = static_cast<int>(std::floor((value - box.low) / span * cells));
    return std::clamp(cell, 0, cells - 1);
}

double CentreOf(int cell, const AxisRange& box, int cells)
{
    return box.low + (cell + 0.5) * (box.high - box.low) / cells;
}

// A box that holds value, grown by at least its own span so that a drifting
// cloud is regridded only a few times.
AxisRange Widened(AxisRange box, double value)
{
    // A box of no width still grows: with both ends and value at 2 the span is about 2e-9.
    const double span = std::max(box.high - box.low, std::fabs(value) * 1e-9 + 1e-300);
    if (value < box.low)
        box.low = std::min(value, box.low - span);
    if (value >= box.high)
        box.high = std::max(std::nextafter(value, INFINITY), box.high + span);
    return box;
}

}  // namespace

void PointCloud::Add(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (count_ == 0) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
    }
    ++count_;
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
    if (!gridded_) {
        exact_.emplace_back(x, y);
        if (exact_.size() > kExactLimit)
            StartGrid();
        return;
    }
    Bin(x, y);
}

void PointCloud::StartGrid()
{
    gridded_ = true;
    // The box excludes its upper edge, so asking it to hold the maximum makes it grow: extents 0
    // to 1 give 0 to 2, and no point replayed below falls outside.
    boxX_ = Widened({minX_, maxX_}, maxX_);
    boxY_ = Widened({minY_, maxY_}, maxY_);
    occupied_.assign(static_cast<std::size_t>(kCells) * kCells, false);
    std::vector<QPointF> points;
    points.swap(exact_);
    for (const QPointF& point : points)
        Bin(point.x(), point.y());
}

void PointCloud::Bin(double x, double y)
{
    if (x < boxX_.low || x >= boxX_.high || y < boxY_.low || y >= boxY_.high)
        Regrid(x, y);
    const auto index = static_cast<std::size_t>(CellOf(y, boxY_, kCells)) * kCells + CellOf(x, boxX_, kCells);
    occupied_[index] = true;
}

void PointCloud::Regrid(double x, double y)
{
    const AxisRange oldX = boxX_;
    const AxisRange oldY = boxY_;
    boxX_ = Widened(boxX_, x);
    boxY_ = Widened(boxY_, y);
    std::vector<bool> cells(static_cast<std::size_t>(kCells) * kCells, false);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            if (!occupied_[static_cast<std::size_t>(row) * kCells + column])
                continue;
            // Just the old cell's centre is known here, so a mark can shift by part of a cell, and
            // old cells that land in one new cell merge.
            const int newRow = CellOf(CentreOf(row, oldY, kCells), boxY_, kCells);
            const int newColumn = CellOf(CentreOf(column, oldX, kCells), boxX_, kCells);
            cells[static_cast<std::size_t>(newRow) * kCells + newColumn] = true;
        }
    }
    occupied_.swap(cells);
}

std::vector<QPointF> PointCloud::Points() const
{
    if (!gridded_)
        return exact_;
    std::vector<QPointF> points;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            if (occupied_[static_cast<std::size_t>(row) * kCells + column])
                points.emplace_back(CentreOf(column, boxX_, kCells), CentreOf(row, boxY_, kCells));
        }
    }
    return points;
}

}  // namespace pendulum
