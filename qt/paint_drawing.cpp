/*
 * Replays the shapes of a Drawing onto a QPainter in their order, so that later shapes cover
 * earlier ones. PaintDrawing picks the Qt call by the shape's kind, while the small helpers turn
 * points, line style, text anchors and angles into what Qt takes. Pen and brush stay set from one
 * shape to the next, so a case has to set whatever its own call reads. Clip and unclip shapes work
 * as a pair through the painter's stack of saved states.
 */
#include "pendulum/qt/paint_drawing.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

#include "pendulum/qt/to_qt.h"

namespace pendulum {
namespace {

QPointF ToQPoint(const DrawPoint& point) { return {point.x, point.y}; }

// The first two points are opposite corners, top left and then bottom right; a shape without two
// points must not come here.
QRectF Box(const Shape& shape) { return QRectF(ToQPoint(shape.points[0]), ToQPoint(shape.points[1])); }

QPen Pen(const Shape& shape)
{
    QPen pen(ToQColor(shape.color), shape.lineWidth);
    // Set in both cases because a QPen starts with square caps, which would lengthen a line by
    // half its width at each end.
    pen.setCapStyle(shape.roundCaps ? Qt::RoundCap : Qt::FlatCap);
    if (shape.dashed)
        pen.setStyle(Qt::DashLine);
    return pen;
}

// A text's box, its anchor corner at the point: large enough for any line
// the views write.
QRectF TextBox(const Shape& shape)
{
    // Only the anchor corner matters for the place of the text. With kTopRight at (100, 20) the
    // box runs from x = -3996 to 100 and from y = 20 to 4116.
    constexpr double kRoom = 4096;
    const QPointF at = ToQPoint(shape.points[0]);
    switch (shape.anchor) {
    case TextAnchor::kTopLeft:
        return {at.x(), at.y(), kRoom, kRoom};
    case TextAnchor::kBottomLeft:
        return {at.x(), at.y() - kRoom, kRoom, kRoom};
    case TextAnchor::kTopRight:
        return {at.x() - kRoom, at.y(), kRoom, kRoom};
    case TextAnchor::kBottomRight:
        return {at.x() - kRoom, at.y() - kRoom, kRoom, kRoom};
    }
    return {};
}

// Has to name the same corner as TextBox does, or the text would land at the far side of the box,
// thousands of pixels from its point.
Qt::Alignment TextAlignment(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::kTopLeft:
        return Qt::AlignLeft | Qt::AlignTop;
    case TextAnchor::kBottomLeft:
        return Qt::AlignLeft | Qt::AlignBottom;
    case TextAnchor::kTopRight:
        return Qt::AlignRight | Qt::AlignTop;
    case TextAnchor::kBottomRight:
        return Qt::AlignRight | Qt::AlignBottom;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Qt's arcs are in sixteenths of a degree, counter-clockwise as the shapes'.
int Sixteenths(double radians) { return static_cast<int>(std::lround(radians * 180 / std::numbers::pi * 16)); }

}  // namespace

void PaintDrawing(QPainter& painter, const Drawing& drawing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    for (const Shape& shape : drawing) {
        switch (shape.kind) {
        case ShapeKind::kFillRect:
            painter.fillRect(Box(shape), ToQColor(shape.color));
            break;
        case ShapeKind::kStrokeRect:
            painter.setPen(Pen(shape));
            // A polygon or disc before this one leaves its brush set, which would fill the
            // outline.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(Box(shape));
            break;
        case ShapeKind::kPolyline: {
            QPolygonF line;
            for (const DrawPoint& point : shape.points)
                line << ToQPoint(point);
            painter.setPen(Pen(shape));
            painter.drawPolyline(line);
            break;
        }
        case ShapeKind::kPolygon: {
            QPolygonF outline;
            for (const DrawPoint& point : shape.points)
                outline << ToQPoint(point);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(shape.color));
            painter.drawPolygon(outline);
            break;
        }
        case ShapeKind::kDisc:
            painter.setPen(Qt::NoPen);
            painter.setBrush(ToQColor(shape.color));
            painter.drawEllipse(ToQPoint(shape.points[0]), shape.radius, shape.radius);
            break;
        case ShapeKind::kCircle:
            painter.setPen(Pen(shape));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(ToQPoint(shape.points[0]), shape.radius, shape.radius);
            break;
        case ShapeKind::kArc: {
            const QPointF centre = ToQPoint(shape.points[0]);
            // drawArc takes the square around the whole circle: centre (50, 50) and radius 10 give
            // corner (40, 40) and side 20.
            const QRectF circle(centre.x() - shape.radius, centre.y() - shape.radius, 2 * shape.radius,
                                2 * shape.radius);
            painter.setPen(Pen(shape));
            painter.setBrush(Qt::NoBrush);
            // The second angle is a span, not an end angle. A quarter turn, pi / 2, becomes 90 *
            // 16 = 1440.
            painter.drawArc(circle, Sixteenths(shape.startAngle), Sixteenths(shape.spanAngle));
            break;
        }
        case ShapeKind::kText:
            // QFont takes whole pixels only, so 11.5 becomes 12.
            font.setPixelSize(static_cast<int>(std::lround(shape.fontPixels)));
            painter.setFont(font);
            painter.setPen(ToQColor(shape.color));
            painter.drawText(TextBox(shape), static_cast<int>(TextAlignment(shape.anchor)),
                             QString::fromStdString(shape.text));
            break;
        case ShapeKind::kClip:
            // The saved state is what the matching kUnclip brings back. Without that match the
            // last restore would undo this save instead of the one at the top. A clip inside
            // another replaces it until its own unclip.
            painter.save();
            painter.setClipRect(Box(shape));
            break;
        case ShapeKind::kUnclip:
            painter.restore();
            break;
        case ShapeKind::kDots: {
            // For dots the line width is the side of a square centred on the point: side 3 at x =
            // 10 covers 8.5 to 11.5.
            const double side = shape.lineWidth;
            const QColor color = ToQColor(shape.color);
            for (const DrawPoint& point : shape.points)
                painter.fillRect(QRectF(point.x - side / 2, point.y - side / 2, side, side), color);
            break;
        }
        }
    }
    painter.restore();
}

}  // namespace pendulum
