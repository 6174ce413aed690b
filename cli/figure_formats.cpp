#include "cli/figure_formats.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace pendulum {
namespace {

// A pixel is 1/96 inch, as in CSS and SVG.
constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;

}  // namespace

QImage StudyFigureImage(const StudyFigure& figure)
{
    QImage image(figure.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintStudyFigure(painter, figure, QRectF(QPointF(0, 0), QSizeF(figure.size)));
    return image;
}

QByteArray StudyFigureSvg(const StudyFigure& figure)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(figure.size);
    generator.setViewBox(QRect(QPoint(0, 0), figure.size));
    generator.setResolution(static_cast<int>(kPixelsPerInch));
    // Written into the file as it is given, where markup in a title read
    // from a CSV would be markup.
    generator.setTitle(figure.title.toHtmlEscaped());
    QPainter painter(&generator);
    PaintStudyFigure(painter, figure, QRectF(QPointF(0, 0), QSizeF(figure.size)));
    painter.end();
    return bytes;
}

QByteArray StudyFigurePdf(const StudyFigure& figure)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("pendulum-plot"));
    writer.setTitle(figure.title);
    const QSizeF points = QSizeF(figure.size) * (kPointsPerInch / kPixelsPerInch);
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(static_cast<int>(kPixelsPerInch));
    QPainter painter(&writer);
    // The page's device pixels, which can differ from the figure's by rounding.
    PaintStudyFigure(painter, figure, QRectF(0, 0, writer.width(), writer.height()));
    painter.end();
    return bytes;
}

std::optional<QByteArray> PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

}  // namespace pendulum
