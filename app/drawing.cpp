#include "pendulum/app/drawing.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace pendulum {
namespace {

const char* KindName(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::kFillRect:
        return "fillRect";
    case ShapeKind::kStrokeRect:
        return "strokeRect";
    case ShapeKind::kPolyline:
        return "polyline";
    case ShapeKind::kPolygon:
        return "polygon";
    case ShapeKind::kDisc:
        return "disc";
    case ShapeKind::kCircle:
        return "circle";
    case ShapeKind::kArc:
        return "arc";
    case ShapeKind::kText:
        return "text";
    case ShapeKind::kClip:
        return "clip";
    case ShapeKind::kUnclip:
        return "unclip";
    case ShapeKind::kDots:
        return "dots";
    }
    return "";
}

const char* AnchorName(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::kTopLeft:
        return "topLeft";
    case TextAnchor::kBottomLeft:
        return "bottomLeft";
    case TextAnchor::kTopRight:
        return "topRight";
    case TextAnchor::kBottomRight:
        return "bottomRight";
    }
    return "";
}

// Twelve significant digits, far finer than a pixel; a number that is not
// finite as 0, which a view's coordinates never need. (Emscripten's library
// has no to_chars for doubles.)
void AppendNumber(std::string& json, double value)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.12g", std::isfinite(value) ? value : 0.0);
    json.append(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string QuotedJson(std::string_view text)
{
    std::string json(1, '"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            json += ' ';
        } else {
            json += c;
        }
    }
    json += '"';
    return json;
}

std::string DrawingJson(const Drawing& drawing)
{
    std::string json = "[";
    for (const Shape& shape : drawing) {
        if (json.size() > 1)
            json += ',';
        json += "{\"kind\":\"";
        json += KindName(shape.kind);
        json += "\",\"color\":\"rgb(" + std::to_string(shape.color.red) + ", " + std::to_string(shape.color.green) +
                ", " + std::to_string(shape.color.blue) + ")\",\"lineWidth\":";
        AppendNumber(json, shape.lineWidth);
        json += shape.dashed ? ",\"dashed\":true" : ",\"dashed\":false";
        json += shape.roundCaps ? ",\"roundCaps\":true" : ",\"roundCaps\":false";
        json += ",\"points\":[";
        for (std::size_t i = 0; i < shape.points.size(); ++i) {
            if (i > 0)
                json += ',';
            AppendNumber(json, shape.points[i].x);
            json += ',';
            AppendNumber(json, shape.points[i].y);
        }
        json += "],\"radius\":";
        AppendNumber(json, shape.radius);
        json += ",\"startAngle\":";
        AppendNumber(json, shape.startAngle);
        json += ",\"spanAngle\":";
        AppendNumber(json, shape.spanAngle);
        json += ",\"text\":" + QuotedJson(shape.text);
        json += ",\"anchor\":\"";
        json += AnchorName(shape.anchor);
        json += "\",\"fontPixels\":";
        AppendNumber(json, shape.fontPixels);
        json += '}';
    }
    json += ']';
    return json;
}

Shape RectangleShape(ShapeKind kind, Rgb color, DrawPoint topLeft, DrawPoint bottomRight)
{
    Shape shape;
    shape.kind = kind;
    shape.color = color;
    shape.points = {topLeft, bottomRight};
    return shape;
}

Shape LineShape(Rgb color, double width, std::vector<DrawPoint> points)
{
    Shape shape;
    shape.color = color;
    shape.lineWidth = width;
    shape.points = std::move(points);
    return shape;
}

Shape RoundShape(ShapeKind kind, Rgb color, DrawPoint centre, double radius)
{
    Shape shape;
    shape.kind = kind;
    shape.color = color;
    shape.points = {centre};
    shape.radius = radius;
    return shape;
}

Shape TextShape(std::string text, DrawPoint at, TextAnchor anchor, Rgb color, double fontPixels)
{
    Shape shape;
    shape.kind = ShapeKind::kText;
    shape.color = color;
    shape.points = {at};
    shape.text = std::move(text);
    shape.anchor = anchor;
    shape.fontPixels = fontPixels;
    return shape;
}

}  // namespace pendulum
