#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "pendulum/plot/plot_canvas.h"

namespace pendulum {

// A PlotCanvas over a QImage of the window's client area. The image starts
// fully transparent: it is the layer of what runs drew, laid over the window's
// background, labels and plotting area, so the window and the headless tool
// show the same pixels. Lines are exact pixel runs, never antialiased.
class RasterCanvas final : public PlotCanvas {
public:
    explicit RasterCanvas(QSize size);

    const QImage& Image() const { return image_; }
    // Makes every pixel transparent again ("Clear").
    void Clear();

    // The face, size and colour text is drawn in: a sans-serif with 11-pixel
    // characters in 13-pixel cells, black.
    static QFont PlotFont();

    void SetPenColor(Rgb color) override;
    void SetBrushColor(Rgb color) override;
    void MovePenTo(std::int32_t x, std::int32_t y) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text) override;
    void SetPixel(std::int32_t x, std::int32_t y, Rgb color) override;

private:
    QImage image_;
    Rgb pen_ = kBlack;
    Rgb brush_ = kWhite;
    QPoint position_;
};

}  // namespace pendulum
