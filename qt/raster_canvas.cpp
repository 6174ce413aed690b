/*
 * Draws lines, text and single pixels into an image that starts out fully transparent. Pen colour,
 * brush colour and pen position are kept between calls: LineTo starts at the position the last
 * move, line or text left, and DrawTextAt fills its cell with the brush colour. Lines and pixels
 * are written straight into the image's memory, and only text goes through a QPainter.
 */
#include "pendulum/qt/raster_canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include "pendulum/plot/line_pixels.h"
#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/extended.h"

namespace pendulum {
namespace {

// A sans-serif face that the build machines install with the fonts-dejavu-core
// package. Loaded by path so that text comes out the same on every platform
// plugin, the offscreen one included, whatever font configuration the
// machine has.
constexpr const char* kPlotFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr const char* kPlotFontFamily = "DejaVu Sans Condensed";

}  // namespace

RasterCanvas::RasterCanvas(QSize size) : image_(size, QImage::Format_ARGB32) { Clear(); }

void RasterCanvas::Clear() { image_.fill(Qt::transparent); }

QFont RasterCanvas::PlotFont()
{
    // The font file is registered once, on the first call, and the family name found is kept for
    // later ones. If loading fails, the fixed family name is used and Qt looks for a match.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kPlotFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString::fromLatin1(kPlotFontFamily) : families.front();
    }();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kTextCharacterHeight);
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
    // The lambda writes without a bounds check of its own, which is why the image's size goes
    // along with the end points.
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
    // In 64 bits the sums below cannot overflow, even for a cell near the end of the 32-bit range.
    const std::int64_t top = y;
    if (left + width > 0 && left < image_.width() && top + kTextCellHeight > 0 && top < image_.height()) {
        const QRect cell(x, y, width, kTextCellHeight);
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setClipRect(cell);
        painter.fillRect(cell, ToQColor(brush_));
        painter.setFont(font);
        painter.setPen(ToQColor(kPlotTextColor));
        // drawText places the baseline, so the ascent is added to make y the top of the cell.
        painter.drawText(QPoint(x, y + QFontMetrics(font).ascent()), string);
    }
    // The position moves on by the text's width even when the cell lay outside the image and
    // nothing was drawn.
    position_ = QPoint(WrapAdd32(x, width), y);
}

void RasterCanvas::SetPixel(std::int32_t x, std::int32_t y, Rgb color)
{
    // scanLine gives a bare pointer, so a point outside the image has to be dropped before the
    // write.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = ToQRgb(color);
}

}  // namespace pendulum
