#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <vector>

#include "pendulum/cli/plot_axis.h"

class QPainter;

namespace pendulum {

// What a study command plots, whatever the file it goes to.
struct StudyFigure {
    enum class Style {
        Dots,  // a filled dot per point, smaller the more points there are
        // A line through the points in x order, its last one marked with a
        // dot and with its value beside the box. An empty yRange follows the
        // line past the first tenth of its x range, where an exponent's
        // estimate still wanders widely.
        Line,
        Cells,  // a filled cell of cellSize around each point, in its colour: a map
    };

    static constexpr QSize kDefaultSize{900, 650};

    std::vector<QPointF> points;
    Style style = Style::Dots;
    QString title;  // one line above the plot; none when empty
    // The words "theta" and "omega" in a label are drawn as the letters.
    QString xLabel;
    QString yLabel;
    // A range left empty (low == high) follows the data.
    AxisRange xRange;
    AxisRange yRange;
    bool xTicksAtPi = false;  // theta: ticks at multiples of pi
    // Cells only: the colour of each point, the cells' size in data units,
    // and what the colours mean, in a legend between the title and the box.
    std::vector<QColor> colors;
    QSizeF cellSize;
    struct LegendEntry {
        QColor color;
        QString label;
    };
    std::vector<LegendEntry> legend;
    // Cells only, for a grid with more cells than are worth drawing one by
    // one: the cells as an image instead (transparent where there is none),
    // over this extent in data units, clipped to xRange and yRange.
    QImage cellImage;
    AxisRange cellImageX;
    AxisRange cellImageY;
    // Dots only: their colour, the ink when none.
    QColor dotColor;
    // Over the points, in this order: lines through points in their order,
    // solid or dashed; then marks, a filled disc or square each. Both count
    // for a range that follows the data.
    struct Curve {
        std::vector<QPointF> points;
        QColor color;
        bool dashed = false;
    };
    std::vector<Curve> curves;
    struct Mark {
        QPointF at;
        QColor color;
        bool square = false;
    };
    std::vector<Mark> marks;
    // In pixels for a PNG; the vector formats keep its aspect and layout.
    QSize size = kDefaultSize;
};

// Paints the figure over area, which has the figure's aspect: every format
// is drawn by this one function, so all show the same picture. Lettering,
// margins and markers grow with the figure over its default size.
void PaintStudyFigure(QPainter& painter, const StudyFigure& figure, const QRectF& area);

// The radius of a dot at the default size: about 3 pixels for a handful of
// points, down to 1 pixel for hundreds of thousands, so that a few points
// stand out and a dense cloud keeps its structure.
double MarkerRadius(std::size_t pointCount);

// A field in words, as its help text has it ("force amplitude"), for axis
// titles.
QString FieldWords(int field);

}  // namespace pendulum
