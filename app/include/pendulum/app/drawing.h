#pragma once

// A picture as a list of shapes in pixels, for the views the application
// layer draws once and every front end only paints: the window with
// QPainter, the page with a canvas's 2D context, each shape as it says.
// Coordinates grow right and down from the view's top left; angles are in
// radians, counter-clockwise on the screen from three o'clock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/plot/colors.h"

namespace pendulum {

struct DrawPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const DrawPoint&, const DrawPoint&) = default;
};

enum class ShapeKind : std::uint8_t {
    kFillRect,    // points[0] the top left corner, points[1] the bottom right
    kStrokeRect,  // the same, its outline
    kPolyline,    // the points joined by straight lines
    kPolygon,     // the points' outline, filled
    kDisc,        // a filled circle about points[0]
    kCircle,      // a circle's outline about points[0]
    kArc,         // an arc of the circle about points[0] from startAngle through spanAngle
    kText,        // one line of text placed at points[0] by its anchor
    kClip,        // what follows shows only inside points[0]..points[1], until kUnclip
    kUnclip,
    kDots,  // a square of lineWidth pixels centred on each point: clouds of many points
};

// The corner of a text's box that lies at its point.
enum class TextAnchor : std::uint8_t { kTopLeft, kBottomLeft, kTopRight, kBottomRight };

struct Shape {
    ShapeKind kind = ShapeKind::kPolyline;
    Rgb color;
    double lineWidth = 1;
    bool dashed = false;     // a line's pattern: short dashes
    bool roundCaps = false;  // a line's ends: round rather than flat
    std::vector<DrawPoint> points;
    double radius = 0;
    double startAngle = 0;
    double spanAngle = 0;
    std::string text;
    TextAnchor anchor = TextAnchor::kTopLeft;
    double fontPixels = 12;  // DejaVu Sans at this height

    friend bool operator==(const Shape&, const Shape&) = default;
};

using Drawing = std::vector<Shape>;

// The shapes the views make most, by what sets them apart.
Shape RectangleShape(ShapeKind kind, Rgb color, DrawPoint topLeft, DrawPoint bottomRight);
Shape LineShape(Rgb color, double width, std::vector<DrawPoint> points);
Shape RoundShape(ShapeKind kind, Rgb color, DrawPoint centre, double radius);
Shape TextShape(std::string text, DrawPoint at, TextAnchor anchor, Rgb color, double fontPixels);

// The drawing as JSON, for the page: an array of shapes, each an object of
// the fields above ("kind" and "anchor" by name, "color" as "rgb(r, g, b)",
// "points" as one flat array x, y, x, y, ...).
std::string DrawingJson(const Drawing& drawing);

// The drawing as an SVG file of width x height pixels titled `title`, for
// the views' Save in the window and on the page alike: each shape as the
// painters paint it, the dots of a cloud as one path.
std::string DrawingSvg(const Drawing& drawing, double width, double height, std::string_view title);

// A text as a JSON string: quotes and backslashes escaped, control
// characters as blanks (the views' texts have none).
std::string QuotedJson(std::string_view text);

}  // namespace pendulum
