#include "pendulum/cli/figure_formats.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QXmlStreamWriter>

#include <new>

#include "pendulum/qt/to_qt.h"

namespace pendulum {
namespace {

// A pixel is 1/96 inch, as in CSS and SVG.
constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;

const QString kCreator = QStringLiteral("pendulum-plot");

// The title and the creator again as XMP, in UTF-8: the document information
// holds them in UTF-16, which tools that read a file's text, such as strings
// and grep, do not see.
QByteArray XmpPacket(const QString& title)
{
    QByteArray packet;
    QXmlStreamWriter xml(&packet);
    xml.setAutoFormatting(true);
    xml.writeProcessingInstruction(QStringLiteral("xpacket"),
                                   QStringLiteral("begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\""));
    xml.writeStartElement(QStringLiteral("x:xmpmeta"));
    xml.writeNamespace(QStringLiteral("adobe:ns:meta/"), QStringLiteral("x"));
    xml.writeStartElement(QStringLiteral("rdf:RDF"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#"), QStringLiteral("rdf"));
    xml.writeStartElement(QStringLiteral("rdf:Description"));
    xml.writeNamespace(QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc"));
    xml.writeNamespace(QStringLiteral("http://ns.adobe.com/xap/1.0/"), QStringLiteral("xmp"));
    xml.writeAttribute(QStringLiteral("rdf:about"), QString());
    xml.writeStartElement(QStringLiteral("dc:title"));
    xml.writeStartElement(QStringLiteral("rdf:Alt"));
    xml.writeStartElement(QStringLiteral("rdf:li"));
    xml.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("x-default"));
    xml.writeCharacters(title);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("xmp:CreatorTool"), kCreator);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeProcessingInstruction(QStringLiteral("xpacket"), QStringLiteral("end=\"r\""));
    return packet;
}

// The same pixel measures as the PNG.
std::optional<QByteArray> SvgBytes(const StudyFigure& figure)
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

// One page of the figure's size at 96 pixels per inch.
std::optional<QByteArray> PdfBytes(const StudyFigure& figure)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(kCreator);
    writer.setTitle(figure.title);
    writer.setDocumentXmpMetadata(XmpPacket(figure.title));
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

std::optional<QByteArray> FigurePngBytes(const StudyFigure& figure) { return PngBytes(StudyFigureImage(figure)); }

const FigureFormat kFigureFormats[] = {
    {.name = "PNG", .option = "--png", .help = "the picture as PNG", .write = FigurePngBytes},
    {.name = "SVG", .option = "--svg", .help = "the same picture as SVG", .write = SvgBytes},
    {.name = "PDF", .option = "--pdf", .help = "the same picture as PDF, on one page", .write = PdfBytes},
};

}  // namespace

QImage StudyFigureImage(const StudyFigure& figure)
{
    QImage image(figure.size, QImage::Format_RGB32);
    // A size within the limits that gives no image is memory that was not
    // there: the run's failure, not the file's.
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(ToQColor(kFigureBackground));
    QPainter painter(&image);
    PaintStudyFigure(painter, figure, QRectF(QPointF(0, 0), QSizeF(figure.size)));
    return image;
}

std::optional<QByteArray> PngBytes(const QImage& image)
{
    if (image.isNull())
        throw std::bad_alloc();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::span<const FigureFormat> FigureFormats() { return kFigureFormats; }

const FigureFormat* FigureFormatOfOption(std::string_view option)
{
    for (const FigureFormat& format : kFigureFormats) {
        if (format.option == option)
            return &format;
    }
    return nullptr;
}

}  // namespace pendulum
