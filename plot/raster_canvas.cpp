#include "plot/raster_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>

#include "sim/extended.h"

namespace pendulum {
namespace {

// Products of two pixel distances and a factor of 2 pass 2^63.
__extension__ typedef __int128 Int128;

// A sans-serif face that the build machines install with the fonts-dejavu-core
// package. Loaded by path so that text comes out the same on every platform
// plugin, the offscreen one included, whatever font configuration the
// machine has.
constexpr const char* kPlotFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr const char* kPlotFontFamily = "DejaVu Sans Condensed";
constexpr int kCharacterHeight = 11;
constexpr int kCellHeight = 13;

QRgb ToQRgb(Rgb color) { return qRgb(color.red, color.green, color.blue); }

// The pixels of a line from (x0, y0) to (x1, y1), end pixel excluded, that
// fall inside a width x height image. Step i of the major axis moves the minor
// coordinate by i * minor / major rounded half up, which is Bresenham's choice
// in closed form. The steps are limited to the image's extent on the major
// axis up front, so a line with coordinates far outside costs nothing and no
// product can overflow.
template <class Plot>
void ForEachLinePixel(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t width,
                      std::int64_t height, Plot&& plot)
{
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t major = xMajor ? std::abs(dx) : std::abs(dy);
    if (major == 0)
        return;
    const std::int64_t minor = xMajor ? std::abs(dy) : std::abs(dx);
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    // Steps i in [0, major) whose major coordinate lies in [0, majorLimit).
    std::int64_t first = 0;
    std::int64_t last = major - 1;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorLimit - 1));
        last = std::min(last, majorStart);
    }
    for (std::int64_t i = first; i <= last; ++i) {
        const auto shift =
            static_cast<std::int64_t>((static_cast<Int128>(2) * i * minor + major) / (static_cast<Int128>(2) * major));
        const std::int64_t m = minorStart + minorSign * shift;
        if (m < 0 || m >= minorLimit)
            continue;
        const std::int64_t n = majorStart + majorSign * i;
        if (xMajor)
            plot(static_cast<int>(n), static_cast<int>(m));
        else
            plot(static_cast<int>(m), static_cast<int>(n));
    }
}

}  // namespace

RasterCanvas::RasterCanvas(QSize size) : image_(size, QImage::Format_ARGB32) { Clear(); }

void RasterCanvas::Clear() { image_.fill(Qt::transparent); }

QFont RasterCanvas::PlotFont()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kPlotFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString::fromLatin1(kPlotFontFamily) : families.front();
    }();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kCharacterHeight);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void RasterCanvas::SetPenColor(Rgb color) { pen_ = color; }

void RasterCanvas::SetBrushColor(Rgb color) { brush_ = color; }

void RasterCanvas::MovePenTo(std::int32_t x, std::int32_t y) { position_ = QPoint(x, y); }

void RasterCanvas::LineTo(std::int32_t x, std::int32_t y)
{
    const QRgb color = ToQRgb(pen_);
    ForEachLinePixel(position_.x(), position_.y(), x, y, image_.width(), image_.height(),
                     [&](int px, int py) { reinterpret_cast<QRgb*>(image_.scanLine(py))[px] = color; });
    position_ = QPoint(x, y);
}

void RasterCanvas::DrawTextAt(std::int32_t x, std::int32_t y, std::string_view text)
{
    const QFont font = PlotFont();
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const int width = QFontMetrics(font).horizontalAdvance(string);

    // Only a cell that reaches into the image is handed to QPainter, whose
    // fixed-point coordinates would overflow far outside it.
    const std::int64_t left = x;
    const std::int64_t top = y;
    if (left + width > 0 && left < image_.width() && top + kCellHeight > 0 && top < image_.height()) {
        const QRect cell(x, y, width, kCellHeight);
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRect(cell);
        painter.fillRect(cell, QColor(ToQRgb(brush_)));
        painter.setFont(font);
        painter.setPen(QColor(ToQRgb(kBlack)));
        painter.drawText(QPoint(x, y + QFontMetrics(font).ascent()), string);
    }
    position_ = QPoint(WrapAdd32(x, width), y);
}

void RasterCanvas::SetPixel(std::int32_t x, std::int32_t y, Rgb color)
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToQRgb(color);
}

}  // namespace pendulum
