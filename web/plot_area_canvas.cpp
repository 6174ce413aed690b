/*
 * Draws lines, text and single pixels into an RGBA buffer covering the plot area, and tracks what
 * changed for the next frame. Drawing calls take coordinates that include the area's offset,
 * subtract its left and top, and end in Put, which clips and records. Lines and text share one pen
 * position, so their order matters.
 */
#include "pendulum/web/plot_area_canvas.h"

#include <algorithm>

#include "pendulum/plot/line_pixels.h"
#include "pendulum/sim/extended.h"
#include "pendulum/sim/plot_area.h"

namespace pendulum {

namespace {

constexpr std::size_t kBytesPerPixel = 4;
// Beyond this a list of changes, two words a pixel, would be half as large as
// the whole area: the page takes the area instead.
constexpr std::size_t kMostChangesListed = static_cast<std::size_t>(kPlotArea.width) * kPlotArea.height / 4;

}  // namespace

PlotAreaCanvas::PlotAreaCanvas(TextInk& textInk)
    : textInk_(textInk)
    , pixels_(static_cast<std::size_t>(kPlotArea.width) * kPlotArea.height * kBytesPerPixel)
{
    Clear();
}

void PlotAreaCanvas::Clear()
{
    // Set before painting so that Put does not list every pixel of the area.
    allChanged_ = true;
    changed_.clear();
    for (std::int32_t y = 0; y < kPlotArea.height; ++y) {
        for (std::int32_t x = 0; x < kPlotArea.width; ++x) {
            const bool border = x == 0 || y == 0 || x == kPlotArea.width - 1 || y == kPlotArea.height - 1;
            Put(x, y, border ? kPlotBorderColor : kPlotAreaColor);
        }
    }
    textCells_.clear();
}

void PlotAreaCanvas::Adopt(std::span<const std::uint8_t> pixels)
{
    // A buffer of another size is ignored and the current picture stays.
    if (pixels.size() == pixels_.size()) {
        pixels_.assign(pixels.begin(), pixels.end());
        allChanged_ = true;
        changed_.clear();
    }
}

void PlotAreaCanvas::Put(std::int64_t areaX, std::int64_t areaY, Rgb color)
{
    // Callers subtract the area's origin in 64 bits, so far-off coordinates cannot overflow and
    // wrap back into view.
    if (areaX < 0 || areaY < 0 || areaX >= kPlotArea.width || areaY >= kPlotArea.height)
        return;
    const std::size_t index = static_cast<std::size_t>(areaY) * kPlotArea.width + static_cast<std::size_t>(areaX);
    if (!allChanged_) {
        if (changed_.size() < kMostChangesListed) {
            changed_.push_back(static_cast<std::uint32_t>(index));
        } else {
            // The pixel that finds the list full is not lost, since the flag covers the whole
            // area. Repeated paints of one pixel count towards the limit too.
            allChanged_ = true;
            changed_.clear();
        }
    }
    std::uint8_t* pixel = &pixels_[index * kBytesPerPixel];
    pixel[0] = color.red;
    pixel[1] = color.green;
    pixel[2] = color.blue;
    pixel[3] = 255;
}

void PlotAreaCanvas::MovePenTo(std::int32_t x, std::int32_t y)
{
    x_ = x;
    y_ = y;
}

void PlotAreaCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    ForEachLinePixel(std::int64_t{x_} - kPlotArea.left, std::int64_t{y_} - kPlotArea.top,
                     std::int64_t{x} - kPlotArea.left, std::int64_t{y} - kPlotArea.top, kPlotArea.width,
                     kPlotArea.height, [this](int px, int py) { Put(px, py, pen_); });
    MovePenTo(x, y);
}

void PlotAreaCanvas::DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text)
{
    const std::int32_t width = textInk_.Width(text);
    const std::int64_t left = std::int64_t{x} - kPlotArea.left;
    const std::int64_t top = std::int64_t{y} - kPlotArea.top;
    // Text partly inside is still drawn: with left -30 and width 40, Put drops columns 0 to 29 and
    // keeps the last ten. Text wholly outside skips the drawing and is not remembered as a cell.
    if (width > 0 && left + width > 0 && left < kPlotArea.width && top + kTextCellHeight > 0 &&
        top < kPlotArea.height) {
        ink_.assign(static_cast<std::size_t>(width) * kTextCellHeight, 0);
        textInk_.Draw(text, width, ink_);
        for (std::int32_t row = 0; row < kTextCellHeight; ++row) {
            for (std::int32_t column = 0; column < width; ++column) {
                const bool inked = ink_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(column)] != 0;
                // Uninked pixels get the brush colour, so new text covers whatever was in its
                // cell.
                Put(left + column, top + row, inked ? kPlotTextColor : brush_);
            }
        }
        // Every run draws the frame twice, mostly in the same places.
        const TextCell cell{x, y, width};
        if (std::find(textCells_.begin(), textCells_.end(), cell) == textCells_.end())
            textCells_.push_back(cell);
    }
    // The pen advances even when nothing was visible, so text that follows keeps its place. The
    // sum wraps because signed overflow is undefined in C++.
    MovePenTo(WrapAdd32(x, width), y);
}

// Leaves the pen where it was, unlike LineTo and DrawTextAt.
void PlotAreaCanvas::SetPixel(std::int32_t x, std::int32_t y, Rgb color)
{
    Put(std::int64_t{x} - kPlotArea.left, std::int64_t{y} - kPlotArea.top, color);
}

}  // namespace pendulum
