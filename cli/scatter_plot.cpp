/*
 * Draws points as single pixels on a white image with a frame, ticks and axis labels. PlotRange
 * settles each axis first, because the two scale functions inside ScatterPlot divide by the width
 * of the range. The frame, ticks and labels then go through a QPainter, and the points are written
 * straight into the image last, after the painter has ended.
 */
#include "cli/scatter_plot.h"

#include <QPainter>

#include <cmath>

#include "plot/raster_canvas.h"

namespace pendulum {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 650;
constexpr int kLeft = 80;
constexpr int kRight = 20;
constexpr int kTop = 20;
constexpr int kBottom = 60;
constexpr int kInset = 4;  // keeps points at the ends of a range off the box
constexpr double kTargetTicks = 6;

// A round tick spacing: 1, 2 or 5 times a power of ten.
double TickStep(double span)
{
    // A span of 12 gives raw 2 and power 1, so the step is 2; a span of 50 gives raw 8.33, above
    // 5, and falls through to 10.
    const double raw = span / kTargetTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10 * power;
}

}  // namespace

// Equal ends mean that no range was given. A given range wins, then the extent of the points, then
// -1 to 1 when there are no points.
AxisRange PlotRange(AxisRange given, std::optional<AxisRange> extent)
{
    if (given.low != given.high)
        return given;
    if (!extent)
        return {-1, 1};
    // An extent of 2 to 4 becomes 1.9 to 4.1; a single value 3 becomes 2.5 to 3.5, so the result
    // has a width to divide by.
    const double margin = extent->high > extent->low ? (extent->high - extent->low) * 0.05 : 0.5;
    return {extent->low - margin, extent->high + margin};
}

QImage ScatterPlot(const std::vector<QPointF>& points, const QString& xLabel, const QString& yLabel, AxisRange xRange,
                   AxisRange yRange)
{
    const auto xOf = static_cast<qreal (QPointF::*)() const>(&QPointF::x);
    const auto yOf = static_cast<qreal (QPointF::*)() const>(&QPointF::y);
    const auto extent = [&](auto coordinate) -> std::optional<AxisRange> {
        if (points.empty())
            return std::nullopt;
        AxisRange range{(points.front().*coordinate)(), (points.front().*coordinate)()};
        for (const QPointF& point : points) {
            range.low = std::min(range.low, (point.*coordinate)());
            range.high = std::max(range.high, (point.*coordinate)());
        }
        return range;
    };
    xRange = PlotRange(xRange, extent(xOf));
    yRange = PlotRange(yRange, extent(yOf));

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect plot(kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    const QRect data = plot.adjusted(kInset, kInset, -kInset, -kInset);
    const auto column = [&](double x) {
        // The low end falls on the first column of data and the high end on the last: 84 and 84 +
        // 791 = 875.
        return data.left() + (x - xRange.low) / (xRange.high - xRange.low) * (data.width() - 1);
    };
    const auto row = [&](double y) {
        // Image rows count downwards, so the low end is at the bottom, row 585, and the high end
        // at the top, row 24.
        return data.bottom() - (y - yRange.low) / (yRange.high - yRange.low) * (data.height() - 1);
    };

    QPainter painter(&image);
    painter.setFont(RasterCanvas::PlotFont());
    painter.setPen(Qt::black);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    const QFontMetrics metrics(painter.font());
    const double xStep = TickStep(xRange.high - xRange.low);
    // Starts at the first multiple of the step inside the range: -3.14 to 3.14 has step 2 and
    // ticks at -2, 0 and 2. The small allowance keeps a last tick that repeated addition pushed
    // just past the end.
    for (double x = std::ceil(xRange.low / xStep) * xStep; x <= xRange.high + xStep * 1e-9; x += xStep) {
        const int cx = static_cast<int>(std::lround(column(x)));
        painter.drawLine(cx, plot.bottom(), cx, plot.bottom() + 4);
        // Repeated addition can leave a tiny remainder where 0 is meant; it is printed as 0.
        const QString text = QString::number(std::fabs(x) < xStep * 1e-9 ? 0.0 : x, 'g', 6);
        painter.drawText(cx - metrics.horizontalAdvance(text) / 2, plot.bottom() + 6 + metrics.ascent(), text);
    }
    const double yStep = TickStep(yRange.high - yRange.low);
    for (double y = std::ceil(yRange.low / yStep) * yStep; y <= yRange.high + yStep * 1e-9; y += yStep) {
        const int cy = static_cast<int>(std::lround(row(y)));
        painter.drawLine(plot.left() - 4, cy, plot.left(), cy);
        const QString text = QString::number(std::fabs(y) < yStep * 1e-9 ? 0.0 : y, 'g', 6);
        painter.drawText(plot.left() - 8 - metrics.horizontalAdvance(text), cy + metrics.ascent() / 2, text);
    }
    painter.drawText(plot.center().x() - metrics.horizontalAdvance(xLabel) / 2, kHeight - 12, xLabel);
    painter.save();
    // Whole pixels: the label's centre rounds down, as everywhere on the plot.
    const int halfLabel = metrics.horizontalAdvance(yLabel) / 2;
    painter.translate(16, plot.center().y() + halfLabel);
    // Turned this way the text runs upwards from the origin, which is why the origin was set half
    // a label below the centre.
    painter.rotate(-90);
    painter.drawText(0, 0, yLabel);
    painter.restore();
    painter.end();

    const QRgb ink = qRgb(0, 0, 160);
    for (const QPointF& point : points) {
        const long x = std::lround(column(point.x()));
        const long y = std::lround(row(point.y()));
        // Points outside a given range are left out rather than drawn on the edge.
        if (data.contains(static_cast<int>(x), static_cast<int>(y)))
            image.setPixel(static_cast<int>(x), static_cast<int>(y), ink);
    }
    return image;
}

}  // namespace pendulum
