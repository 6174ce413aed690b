#pragma once

#include <QRect>

#include "pendulum/plot/plot_canvas.h"

class QWidget;

namespace pendulum {

class RasterCanvas;

// The window's drawing surface as a run sees it: draws into the retained
// raster layer and marks what it touched for repainting, so that the window
// shows it whenever it next paints. While deferred (during a run) it only
// gathers the touched area, which the window then repaints at the display's
// pace instead of queueing one update per point.
class WindowCanvas final : public PlotCanvas {
public:
    WindowCanvas(RasterCanvas& raster, QWidget& window);

    void SetPenColor(Rgb color) override;
    void SetBrushColor(Rgb color) override;
    void MovePenTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) override;
    void SetPixel(std::int32_t x, std::int32_t y, Rgb color) override;

    void SetDeferred(bool deferred);
    // The area touched since the last call while deferred; empty otherwise.
    QRect TakeDirty();

private:
    void MarkDirty(const QRect& rect);

    RasterCanvas& raster_;
    QWidget& window_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    bool deferred_ = false;
    QRect dirty_;
};

}  // namespace pendulum
