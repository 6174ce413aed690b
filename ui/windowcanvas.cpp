/*
 * Draws everything on a raster image and tells the window which part of itself to repaint. Each
 * drawing call passes its work to the raster, works out a rectangle that covers the new pixels,
 * clips it to the image and hands it to MarkDirty. From there it goes to the window at once or,
 * while deferred, into one growing rectangle that waits for TakeDirty or the end of the deferral.
 * The pen position is kept here as well, because a line's rectangle needs its starting point.
 */
#include "pendulum/ui/windowcanvas.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "pendulum/qt/raster_canvas.h"

namespace pendulum {

namespace {

// Coordinates far outside the window (a large vertical scale) must neither
// overflow a QRect nor grow the dirty region: only the visible part matters.
QRect VisiblePart(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, const QSize& size)
{
    // The sides are inclusive, hence the - 1. On an image 600 wide, columns -50 to 700 become 0 to
    // 599, and columns 700 to 900 give an empty rectangle. The casts to int come after the
    // clipping, when the values fit.
    const std::int64_t l = std::max<std::int64_t>(left, 0);
    const std::int64_t t = std::max<std::int64_t>(top, 0);
    const std::int64_t r = std::min<std::int64_t>(right, size.width() - 1);
    const std::int64_t b = std::min<std::int64_t>(bottom, size.height() - 1);
    if (l > r || t > b)
        return {};
    return QRect(QPoint(static_cast<int>(l), static_cast<int>(t)), QPoint(static_cast<int>(r), static_cast<int>(b)));
}

}  // namespace

WindowCanvas::WindowCanvas(RasterCanvas& raster, QWidget& window) : raster_(raster), window_(window) {}

void WindowCanvas::SetPenColor(Rgb color) { raster_.SetPenColor(color); }

void WindowCanvas::SetBrushColor(Rgb color) { raster_.SetBrushColor(color); }

void WindowCanvas::MovePenTo(std::int32_t x, std::int32_t y)
{
    raster_.MovePenTo(x, y);
    x_ = x;
    y_ = y;
}

void WindowCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    raster_.LineTo(x, y);
    // The line may run in any direction, so the corners are sorted; x_ and y_ must still hold its
    // start here.
    const QRect dirty =
        VisiblePart(std::min(x_, x), std::min(y_, y), std::max(x_, x), std::max(y_, y), raster_.Image().size());
    MarkDirty(dirty);
    x_ = x;
    y_ = y;
}

void WindowCanvas::DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text)
{
    raster_.DrawTextAt(x, y, text);
    const QFontMetrics metrics(RasterCanvas::PlotFont());
    const int width = metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Glyphs may reach a little beyond their cells; a few pixels more cost
    // nothing.
    const QRect dirty = VisiblePart(std::int64_t{x} - 2, y, std::int64_t{x} + width + 2,
                                    std::int64_t{y} + std::max(metrics.height(), 13) + 2, raster_.Image().size());
    MarkDirty(dirty);
    x_ = static_cast<std::int32_t>(std::int64_t{x} + width);
    y_ = y;
}

void WindowCanvas::MarkDirty(const QRect& rect)
{
    if (rect.isEmpty())
        return;
    // The union is a bounding rectangle: two distant pixels also mark everything between them.
    if (deferred_)
        dirty_ |= rect;
    else
        window_.update(rect);
}

void WindowCanvas::SetDeferred(bool deferred)
{
    deferred_ = deferred;
    if (!deferred_ && !dirty_.isEmpty())
        window_.update(TakeDirty());
}

// Empties the collected rectangle as it hands it over, so the caller must see to its repainting.
QRect WindowCanvas::TakeDirty() { return std::exchange(dirty_, QRect()); }

void WindowCanvas::SetPixel(std::int32_t x, std::int32_t y, Rgb color)
{
    raster_.SetPixel(x, y, color);
    const QRect dirty = VisiblePart(x, y, x, y, raster_.Image().size());
    MarkDirty(dirty);
}

}  // namespace pendulum
