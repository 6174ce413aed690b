#include "plot/raster_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdlib>

namespace pendulum {

namespace {

QRgb ToArgb(Rgb color)
{
    return qRgb(color.red, color.green, color.blue);
}

}  // namespace

RasterCanvas::RasterCanvas(QSize size)
    : image_(size, QImage::Format_ARGB32_Premultiplied)
{
    Clear();
}

void RasterCanvas::Clear()
{
    image_.fill(Qt::transparent);
}

QFont RasterCanvas::PlotFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void RasterCanvas::SetPenColor(Rgb color)
{
    pen_ = color;
}

void RasterCanvas::SetBrushColor(Rgb color)
{
    brush_ = color;
}

void RasterCanvas::MovePenTo(std::int32_t x, std::int32_t y)
{
    position_ = QPoint(x, y);
}

void RasterCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    // Bresenham in 64 bits: far-off coordinates of a large vertical scale
    // must not overflow while the visible part is walked.
    std::int64_t cx = position_.x();
    std::int64_t cy = position_.y();
    const std::int64_t dx = std::llabs(x - cx);
    const std::int64_t dy = -std::llabs(y - cy);
    const std::int64_t sx = cx < x ? 1 : -1;
    const std::int64_t sy = cy < y ? 1 : -1;
    std::int64_t error = dx + dy;
    while (cx != x || cy != y) {
        if (cx >= 0 && cy >= 0 && cx < image_.width() && cy < image_.height())
            image_.setPixel(static_cast<int>(cx), static_cast<int>(cy), ToArgb(pen_));
        const std::int64_t doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            cx += sx;
        }
        if (doubled <= dx) {
            error += dx;
            cy += sy;
        }
    }
    position_ = QPoint(x, y);
}

void RasterCanvas::DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text)
{
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFont font = PlotFont();
    const int width = QFontMetrics(font).horizontalAdvance(string);
    const QRect cell(x, y, width, 13);
    QPainter painter(&image_);
    painter.fillRect(cell, QColor(ToArgb(brush_)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, string);
    position_ = QPoint(x + width, y);
}

void RasterCanvas::SetPixel(std::int32_t x, std::int32_t y, Rgb color)
{
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
        image_.setPixel(x, y, ToArgb(color));
}

}  // namespace pendulum
