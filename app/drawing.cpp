/*
 * Turns a list of shapes into text, either JSON for a program that paints it or a complete SVG
 * document, and offers small builders for the shapes. Both writers go through the list once in its
 * order, which in SVG is also the order of painting from back to front. They share AppendNumber,
 * so a coordinate reads the same in both. The meaning of a shape's points depends on its kind: two
 * corners for a rectangle or a clip, the centre for round shapes, the anchored corner for a text.
 */
#include "pendulum/app/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace pendulum {
namespace {

// These strings go into the JSON as they stand, so changing one changes the format for its
// readers. A new kind needs a case here and one in DrawingSvg.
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

// Like KindName, part of the JSON format. The empty string is returned just for a value outside
// the enumeration.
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
    // At most 19 characters: a sign, twelve digits, a point and an exponent such as e-308. The
    // text therefore fits the buffer, and the returned length is that of what was written.
    const int length = std::snprintf(text, sizeof text, "%.12g", std::isfinite(value) ? value : 0.0);
    json.append(text, static_cast<std::size_t>(length));
}

}  // namespace

// Returns the text with its quotes around it. Quotes and backslashes are escaped; control
// characters, which JSON forbids inside a string, become spaces, so a line break is not preserved.
std::string QuotedJson(std::string_view text)
{
    std::string json(1, '"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The cast matters where char is signed: the bytes of a UTF-8 character beyond ASCII
            // would be negative there and be replaced by spaces.
            json += ' ';
        } else {
            json += c;
        }
    }
    json += '"';
    return json;
}

// Writes one object per shape, with the same keys whatever its kind, so a reader need not test for
// a missing one. The points are a flat list: (1, 2) and (3, 4) become [1,2,3,4].
std::string DrawingJson(const Drawing& drawing)
{
    std::string json = "[";
    for (const Shape& shape : drawing) {
        // More than the opening bracket means that a shape came before, so a comma is due.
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

namespace {

std::string EscapedXml(std::string_view text)
{
    std::string xml;
    for (const char c : text) {
        switch (c) {
        case '&':
            xml += "&amp;";
            break;
        case '<':
            xml += "&lt;";
            break;
        case '>':
            xml += "&gt;";
            break;
        case '"':
            xml += "&quot;";
            break;
        default:
            xml += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return xml;
}

std::string SvgColor(Rgb color)
{
    return "rgb(" + std::to_string(color.red) + "," + std::to_string(color.green) + "," + std::to_string(color.blue) +
           ")";
}

// Writes the form that SVG's points attribute takes: "1,2 3,4".
void AppendPoints(std::string& svg, const std::vector<DrawPoint>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            svg += ' ';
        AppendNumber(svg, points[i].x);
        svg += ',';
        AppendNumber(svg, points[i].y);
    }
}

// x="..." y="..." and so on, one attribute.
void AppendAttribute(std::string& svg, const char* name, double value)
{
    svg += ' ';
    svg += name;
    svg += "=\"";
    AppendNumber(svg, value);
    svg += '"';
}

// The attributes of an outline. The fill has to be switched off explicitly, because SVG fills a
// shape in black by default.
void AppendStroke(std::string& svg, const Shape& shape)
{
    svg += " fill=\"none\" stroke=\"" + SvgColor(shape.color) + '"';
    AppendAttribute(svg, "stroke-width", shape.lineWidth);
    if (shape.dashed)
        svg += " stroke-dasharray=\"4 3\"";
    if (shape.roundCaps)
        svg += " stroke-linecap=\"round\"";
}

// A point on the circle about `centre` at a counter-clockwise angle.
DrawPoint OnCircle(DrawPoint centre, double radius, double angle)
{
    return {centre.x + radius * std::cos(angle), centre.y - radius * std::sin(angle)};
}

}  // namespace

// Writes the shapes as SVG elements, one kind at a time. A shape with too few points for its kind
// is left out where the code would have to read a missing one. Width and height also set the
// viewBox, so one unit of the drawing is one pixel until the image is scaled.
std::string DrawingSvg(const Drawing& drawing, double width, double height, std::string_view title)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    AppendAttribute(svg, "width", width);
    AppendAttribute(svg, "height", height);
    svg += " viewBox=\"0 0 ";
    AppendNumber(svg, width);
    svg += ' ';
    AppendNumber(svg, height);
    svg += "\">\n<title>" + EscapedXml(title) + "</title>\n";
    // clips numbers the clip paths so that their ids stay unique in the document; open counts the
    // groups still to be closed.
    int clips = 0;
    int open = 0;
    for (const Shape& shape : drawing) {
        const std::vector<DrawPoint>& p = shape.points;
        const bool twoCorners = p.size() >= 2;
        switch (shape.kind) {
        case ShapeKind::kFillRect:
        case ShapeKind::kStrokeRect:
            if (!twoCorners)
                break;
            svg += "<rect";
            // An outline's half-pixel offset, as the painters draw it: on
            // the pixels, not between them.
            AppendAttribute(svg, "x", p[0].x + (shape.kind == ShapeKind::kStrokeRect ? 0.5 : 0));
            AppendAttribute(svg, "y", p[0].y + (shape.kind == ShapeKind::kStrokeRect ? 0.5 : 0));
            // The first corner has to be the top left one, since SVG does not allow a negative
            // width or height.
            AppendAttribute(svg, "width", p[1].x - p[0].x);
            AppendAttribute(svg, "height", p[1].y - p[0].y);
            if (shape.kind == ShapeKind::kFillRect)
                svg += " fill=\"" + SvgColor(shape.color) + '"';
            else
                AppendStroke(svg, shape);
            svg += "/>\n";
            break;
        case ShapeKind::kPolyline:
            svg += "<polyline points=\"";
            AppendPoints(svg, p);
            svg += '"';
            AppendStroke(svg, shape);
            svg += "/>\n";
            break;
        case ShapeKind::kPolygon:
            svg += "<polygon points=\"";
            AppendPoints(svg, p);
            svg += "\" fill=\"" + SvgColor(shape.color) + "\"/>\n";
            break;
        case ShapeKind::kDisc:
        case ShapeKind::kCircle:
            if (p.empty())
                break;
            svg += "<circle";
            AppendAttribute(svg, "cx", p[0].x);
            AppendAttribute(svg, "cy", p[0].y);
            AppendAttribute(svg, "r", shape.radius);
            if (shape.kind == ShapeKind::kDisc)
                svg += " fill=\"" + SvgColor(shape.color) + '"';
            else
                AppendStroke(svg, shape);
            svg += "/>\n";
            break;
        case ShapeKind::kArc: {
            if (p.empty())
                break;
            // SVG's arcs run clockwise on the screen with the sweep flag set;
            // the drawing's angles run counter-clockwise.
            const double span = std::clamp(shape.spanAngle, -6.283, 6.283);
            const DrawPoint from = OnCircle(p[0], shape.radius, shape.startAngle);
            const DrawPoint to = OnCircle(p[0], shape.radius, shape.startAngle + span);
            svg += "<path d=\"M";
            AppendNumber(svg, from.x);
            svg += ',';
            AppendNumber(svg, from.y);
            svg += " A";
            AppendNumber(svg, shape.radius);
            svg += ',';
            AppendNumber(svg, shape.radius);
            // SVG knows an arc by its ends, so two flags must say which of the possible arcs is
            // meant: the first is 1 for more than half a turn, the second 0 for counter-clockwise.
            // Around (50, 50) with radius 10, from angle 0 over pi / 2, the path runs from (60,
            // 50) to (50, 40) with both flags 0.
            svg += std::fabs(span) > std::numbers::pi ? " 0 1," : " 0 0,";
            svg += span > 0 ? "0 " : "1 ";
            AppendNumber(svg, to.x);
            svg += ',';
            AppendNumber(svg, to.y);
            svg += '"';
            AppendStroke(svg, shape);
            svg += "/>\n";
            break;
        }
        case ShapeKind::kText: {
            if (p.empty())
                break;
            const bool right = shape.anchor == TextAnchor::kTopRight || shape.anchor == TextAnchor::kBottomRight;
            const bool top = shape.anchor == TextAnchor::kTopLeft || shape.anchor == TextAnchor::kTopRight;
            // On the baseline, where the painters put it: DejaVu Sans's ascent
            // below a top corner, its descent above a bottom one (1901 and
            // 483 of its 2048 units), which renderers without SVG's baseline
            // attributes place alike.
            svg += "<text";
            AppendAttribute(svg, "x", p[0].x);
            // With a font of 12 pixels the baseline lies 11.14 below a top corner and 2.83 above a
            // bottom one.
            AppendAttribute(svg, "y", p[0].y + shape.fontPixels * (top ? 1901.0 / 2048 : -483.0 / 2048));
            AppendAttribute(svg, "font-size", shape.fontPixels);
            svg += " font-family=\"DejaVu Sans, sans-serif\" fill=\"" + SvgColor(shape.color) + '"';
            svg += right ? " text-anchor=\"end\"" : " text-anchor=\"start\"";
            svg += '>' + EscapedXml(shape.text) + "</text>\n";
            break;
        }
        case ShapeKind::kClip:
            if (!twoCorners)
                break;
            // In <defs>: a renderer that cannot clip (SVG Tiny's) then only
            // leaves the clip out, rather than painting its rectangle.
            svg += "<defs><clipPath id=\"clip" + std::to_string(clips) + "\"><rect";
            AppendAttribute(svg, "x", p[0].x);
            AppendAttribute(svg, "y", p[0].y);
            AppendAttribute(svg, "width", p[1].x - p[0].x);
            AppendAttribute(svg, "height", p[1].y - p[0].y);
            // The group stays open for the shapes that follow, until a kUnclip closes it. A clip
            // inside another one cuts to the area they share.
            svg += "/></clipPath></defs>\n<g clip-path=\"url(#clip" + std::to_string(clips) + ")\">\n";
            ++clips;
            ++open;
            break;
        case ShapeKind::kUnclip:
            // An unclip with no group open writes nothing, as a stray closing tag would make the
            // document malformed.
            if (open > 0) {
                svg += "</g>\n";
                --open;
            }
            break;
        case ShapeKind::kDots: {
            if (p.empty())
                break;
            // One path holds all the dots of the shape, which keeps the document much smaller than
            // an element for each.
            svg += "<path fill=\"" + SvgColor(shape.color) + "\" d=\"";
            const double side = shape.lineWidth;
            for (const DrawPoint& dot : p) {
                // A square around the dot, with lineWidth as its side: 1.5 at (10, 10) gives
                // M9.25,9.25h1.5v1.5h-1.5z.
                svg += 'M';
                AppendNumber(svg, dot.x - side / 2);
                svg += ',';
                AppendNumber(svg, dot.y - side / 2);
                svg += 'h';
                AppendNumber(svg, side);
                svg += 'v';
                AppendNumber(svg, side);
                svg += 'h';
                AppendNumber(svg, -side);
                svg += 'z';
            }
            svg += "\"/>\n";
            break;
        }
        }
    }
    // Groups that the drawing left open are closed here, so that the document stays well-formed.
    for (; open > 0; --open)
        svg += "</g>\n";
    svg += "</svg>\n";
    return svg;
}

// For the kinds that read two corners: filled and outlined rectangles and clips. The corners are
// not sorted, so the caller has to pass them in order.
Shape RectangleShape(ShapeKind kind, Rgb color, DrawPoint topLeft, DrawPoint bottomRight)
{
    Shape shape;
    shape.kind = kind;
    shape.color = color;
    shape.points = {topLeft, bottomRight};
    return shape;
}

// The kind is left at Shape's default, so a change of that default would change the lines made
// here.
Shape LineShape(Rgb color, double width, std::vector<DrawPoint> points)
{
    Shape shape;
    shape.color = color;
    shape.lineWidth = width;
    shape.points = std::move(points);
    return shape;
}

// For discs, circles and arcs. An arc also needs its startAngle and spanAngle, which the caller
// sets afterwards.
Shape RoundShape(ShapeKind kind, Rgb color, DrawPoint centre, double radius)
{
    Shape shape;
    shape.kind = kind;
    shape.color = color;
    shape.points = {centre};
    shape.radius = radius;
    return shape;
}

// The point is the corner of the text that the anchor names, not its baseline; DrawingSvg works
// out the baseline from the font's size.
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
