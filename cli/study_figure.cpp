#include "pendulum/cli/study_figure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "pendulum/qt/to_qt.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// Below this, lettering would be too small to read whatever the size asked.
constexpr double kMinimumScale = 0.75;

// Sizes at the default figure size, in pixels.
constexpr double kTickFontSize = 13;
constexpr double kLabelFontSize = 14;
constexpr double kTitleFontSize = 15;
constexpr double kPadding = 10;
constexpr double kGap = 4;
constexpr double kTickLength = 5;
constexpr double kInset = 4;  // keeps points at the ends of a range off the box
constexpr double kLineWidth = 1.5;
constexpr double kMarkRadius = 3.5;

// An exponent's estimate wanders widely over its first periods: a line's
// vertical range leaves out this share of its x range, at its start.
constexpr double kUnsettledShare = 0.1;

// DejaVu Sans at its normal width: the family an SVG names, so that a viewer
// draws the text at the widths the layout measured.
QFont FigureFont(double pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::Unstretched);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Unhinted, the text measures the same on a raster and in a vector file.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::optional<AxisRange> Extent(const std::vector<QPointF>& points, qreal (QPointF::*coordinate)() const)
{
    if (points.empty())
        return std::nullopt;
    AxisRange range{(points.front().*coordinate)(), (points.front().*coordinate)()};
    for (const QPointF& point : points) {
        range.low = std::min(range.low, (point.*coordinate)());
        range.high = std::max(range.high, (point.*coordinate)());
    }
    return range;
}

// The part of a line past its unsettled start, where its range is read.
std::optional<AxisRange> SettledExtent(const std::vector<QPointF>& points)
{
    const std::optional<AxisRange> x = Extent(points, &QPointF::x);
    if (!x)
        return std::nullopt;
    const double from = x->low + kUnsettledShare * (x->high - x->low);
    std::vector<QPointF> settled;
    std::copy_if(points.begin(), points.end(), std::back_inserter(settled),
                 [from](const QPointF& point) { return point.x() >= from; });
    return Extent(settled, &QPointF::y);
}

// The labels name the angle and the angular velocity by their words, as the
// CSV's columns and the help do; in print they are letters.
QString GreekLettering(QString label)
{
    static const QRegularExpression theta(QStringLiteral("\\btheta\\b"));
    static const QRegularExpression omega(QStringLiteral("\\bomega\\b"));
    return label.replace(theta, QStringLiteral("θ")).replace(omega, QStringLiteral("ω"));
}

double WidestLabel(const std::vector<AxisTick>& ticks, const QFontMetricsF& metrics)
{
    double widest = 0;
    for (const AxisTick& tick : ticks)
        widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    return widest;
}

// Maps data to figure coordinates inside a box.
class DataMapping {
public:
    DataMapping(const QRectF& data, AxisRange x, AxisRange y) : data_(data), x_(x), y_(y) {}
    double Column(double x) const { return data_.left() + (x - x_.low) / (x_.high - x_.low) * data_.width(); }
    double Row(double y) const { return data_.bottom() - (y - y_.low) / (y_.high - y_.low) * data_.height(); }
    QPointF Map(const QPointF& point) const { return {Column(point.x()), Row(point.y())}; }

private:
    QRectF data_;
    AxisRange x_;
    AxisRange y_;
};

void PaintDots(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, const DataMapping& mapping,
               double scale)
{
    const double radius = MarkerRadius(points.size()) * scale;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.isValid() ? color : ToQColor(kFigureInk));
    // A dot within half a pixel of one already drawn adds nothing visible but
    // its cost, which in a vector file is bytes: a dense cloud is drawn once
    // per half pixel at most.
    std::unordered_set<std::uint64_t> drawn;
    for (const QPointF& point : points) {
        const QPointF centre = mapping.Map(point);
        const auto cell = [](double coordinate) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::lround(coordinate * 2)));
        };
        if (drawn.insert(cell(centre.x()) << 32 | cell(centre.y())).second)
            painter.drawEllipse(centre, radius, radius);
    }
}

void PaintCurves(QPainter& painter, const StudyFigure& figure, const DataMapping& mapping, double scale)
{
    painter.setBrush(Qt::NoBrush);
    for (const StudyFigure::Curve& curve : figure.curves) {
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(curve.points.size()));
        for (const QPointF& point : curve.points)
            line << mapping.Map(point);
        QPen pen(curve.color, kLineWidth * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (curve.dashed)
            pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawPolyline(line);
    }
}

void PaintMarks(QPainter& painter, const StudyFigure& figure, const DataMapping& mapping, double scale)
{
    const double radius = kMarkRadius * scale;
    painter.setPen(Qt::NoPen);
    for (const StudyFigure::Mark& mark : figure.marks) {
        const QPointF centre = mapping.Map(mark.at);
        painter.setBrush(mark.color);
        if (mark.square)
            painter.drawRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
        else
            painter.drawEllipse(centre, radius, radius);
    }
}

// Every point a range that follows the data takes in: the points, the
// curves' and the marks.
std::vector<QPointF> AllPoints(const StudyFigure& figure)
{
    if (figure.curves.empty() && figure.marks.empty())
        return figure.points;
    std::vector<QPointF> all = figure.points;
    for (const StudyFigure::Curve& curve : figure.curves)
        all.insert(all.end(), curve.points.begin(), curve.points.end());
    for (const StudyFigure::Mark& mark : figure.marks)
        all.push_back(mark.at);
    return all;
}

// Where a line ends: its last point in x order.
std::optional<QPointF> LineEnd(const std::vector<QPointF>& points)
{
    if (points.empty())
        return std::nullopt;
    QPointF end = points.front();
    for (const QPointF& point : points) {
        if (point.x() >= end.x())
            end = point;
    }
    return end;
}

QString EndValue(const QPointF& end) { return WithMinusSigns(QString::number(end.y(), 'g', 4)); }

void PaintLine(QPainter& painter, std::vector<QPointF> points, const DataMapping& mapping, double scale)
{
    // In x order, which the points already have unless they were binned.
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& point : points)
        line << mapping.Map(point);
    painter.setPen(QPen(ToQColor(kFigureInk), kLineWidth * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

// A dot where the line ends, and its value beside the box at that height, as
// a tick on the right: the line near its end, settled and zoomed in on, would
// run through any place inside.
void PaintLineEnd(QPainter& painter, const QPointF& end, const DataMapping& mapping, const QRectF& box,
                  const QFont& font, double tickLength, double gap, double scale)
{
    const QPointF dot = mapping.Map(end);
    const double radius = kMarkRadius * scale;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(kFigureMark));
    painter.drawEllipse(dot, radius, radius);
    painter.setPen(QPen(ToQColor(kFigureMark), std::max(1.0, std::round(scale))));
    painter.drawLine(QPointF(box.right(), dot.y()), QPointF(box.right() + tickLength, dot.y()));
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.drawText(QPointF(box.right() + tickLength + gap, dot.y() + (metrics.ascent() - metrics.descent()) / 2),
                     EndValue(end));
}

void PaintCells(QPainter& painter, const StudyFigure& figure, const DataMapping& mapping)
{
    // Antialiased edges would let the white through between neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    if (!figure.cellImage.isNull()) {
        const auto mapped = [&mapping](AxisRange x, AxisRange y) {
            return QRectF(mapping.Map({x.low, y.high}), mapping.Map({x.high, y.low}));
        };
        painter.setClipRect(mapped(figure.xRange, figure.yRange), Qt::IntersectClip);
        // Each cell a sharp block, as the rectangles would draw it.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(mapped(figure.cellImageX, figure.cellImageY), figure.cellImage);
        return;
    }
    const double halfWidth = figure.cellSize.width() / 2;
    const double halfHeight = figure.cellSize.height() / 2;
    for (std::size_t i = 0; i < figure.points.size() && i < figure.colors.size(); ++i) {
        const QPointF& centre = figure.points[i];
        // Edges from the data, so that neighbours meet without seams.
        const QPointF topLeft = mapping.Map({centre.x() - halfWidth, centre.y() + halfHeight});
        const QPointF bottomRight = mapping.Map({centre.x() + halfWidth, centre.y() - halfHeight});
        // Half a pixel over each edge: neighbours overlap rather than leave
        // a seam where their rounded edges miss each other.
        painter.fillRect(QRectF(topLeft, bottomRight).adjusted(-0.5, -0.5, 0.5, 0.5), figure.colors[i]);
    }
}

// A legend entry where it goes, from the legend's top left corner.
struct PlacedEntry {
    QPointF topLeft;
    QColor color;
    QString label;
};

double SwatchSize(const QFontMetricsF& metrics) { return metrics.height() * 0.8; }

// The legend in rows of the given width, a swatch and a label to an entry and
// as many entries to a row as fit: above the box, where it hides no data.
std::vector<PlacedEntry> PlaceLegend(const std::vector<StudyFigure::LegendEntry>& legend, const QFontMetricsF& metrics,
                                     double width, double gap)
{
    const double swatch = SwatchSize(metrics);
    std::vector<PlacedEntry> placed;
    QPointF next(0, 0);
    for (const auto& entry : legend) {
        const QString label = metrics.elidedText(entry.label, Qt::ElideRight, std::max(0.0, width - swatch - gap));
        const double entryWidth = swatch + gap + metrics.horizontalAdvance(label);
        if (next.x() > 0 && next.x() + entryWidth > width)
            next = QPointF(0, next.y() + metrics.height() + gap / 2);
        placed.push_back({next, entry.color, label});
        next.rx() += entryWidth + 4 * gap;
    }
    return placed;
}

double LegendHeight(const std::vector<PlacedEntry>& placed, const QFontMetricsF& metrics)
{
    return placed.empty() ? 0 : placed.back().topLeft.y() + metrics.height();
}

void PaintLegend(QPainter& painter, const std::vector<PlacedEntry>& placed, const QPointF& origin, const QFont& font,
                 double gap, double scale)
{
    if (placed.empty())
        return;
    const QFontMetricsF metrics(font);
    const double swatch = SwatchSize(metrics);
    painter.setFont(font);
    for (const PlacedEntry& entry : placed) {
        const QPointF topLeft = origin + entry.topLeft;
        // Outlined, so that a white swatch shows on the white ground.
        painter.setPen(QPen(ToQColor(kFigureLineColor), std::max(1.0, scale) / 2));
        painter.setBrush(entry.color);
        painter.drawRect(QRectF(topLeft.x(), topLeft.y() + (metrics.height() - swatch) / 2, swatch, swatch));
        painter.setPen(ToQColor(kFigureLineColor));
        painter.drawText(QPointF(topLeft.x() + swatch + gap, topLeft.y() + metrics.ascent()), entry.label);
    }
}

}  // namespace

double MarkerRadius(std::size_t pointCount)
{
    const double count = static_cast<double>(std::max<std::size_t>(pointCount, 1));
    return std::clamp(3.4 - 0.44 * std::log10(count), 1.0, 3.0);
}

void PaintStudyFigure(QPainter& painter, const StudyFigure& figure, const QRectF& area)
{
    const double width = figure.size.width();
    const double height = figure.size.height();
    const double scale = std::max(kMinimumScale, std::min(width / StudyFigure::kDefaultSize.width(),
                                                          height / StudyFigure::kDefaultSize.height()));
    const std::vector<QPointF> all = AllPoints(figure);
    const AxisRange xRange = PlotRange(figure.xRange, Extent(all, &QPointF::x));
    const AxisRange yRange = PlotRange(
        figure.yRange, figure.style == StudyFigure::Style::Line ? SettledExtent(all) : Extent(all, &QPointF::y));
    const std::vector<AxisTick> xTicks = AxisTicks(xRange, figure.xTicksAtPi);
    const std::vector<AxisTick> yTicks = AxisTicks(yRange, false);

    const QFont tickFont = FigureFont(kTickFontSize * scale);
    const QFont labelFont = FigureFont(kLabelFontSize * scale);
    const QFont titleFont = FigureFont(kTitleFontSize * scale);
    const QFontMetricsF tickMetrics(tickFont);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF titleMetrics(titleFont);
    const double padding = kPadding * scale;
    const double gap = kGap * scale;
    const double tickLength = kTickLength * scale;

    // The box, in whole pixels so that its lines are sharp on a raster.
    const double left =
        std::round(padding + labelMetrics.height() + 2 * gap + WidestLabel(yTicks, tickMetrics) + gap + tickLength);
    const double bottom =
        std::round(tickLength + gap + tickMetrics.height() + 2 * gap + labelMetrics.height() + padding);
    const std::optional<QPointF> lineEnd =
        figure.style == StudyFigure::Style::Line ? LineEnd(figure.points) : std::nullopt;
    const double right = std::round(
        std::max({2 * padding, (xTicks.empty() ? 0 : tickMetrics.horizontalAdvance(xTicks.back().label) / 2) + padding,
                  lineEnd ? tickLength + gap + tickMetrics.horizontalAdvance(EndValue(*lineEnd)) + padding : 0}));
    const double belowTitle = figure.title.isEmpty() ? 2 * padding : 2 * padding + titleMetrics.height();
    const std::vector<PlacedEntry> legend = PlaceLegend(figure.legend, tickMetrics, width - left - right, gap);
    const double top =
        std::round(legend.empty() ? belowTitle : belowTitle + LegendHeight(legend, tickMetrics) + padding);
    const QRectF box(left, top, std::max(1.0, width - left - right), std::max(1.0, height - top - bottom));
    const double inset = kInset * scale;
    const DataMapping mapping(box.adjusted(inset, inset, -inset, -inset), xRange, yRange);

    painter.save();
    painter.translate(area.topLeft());
    painter.scale(area.width() / width, area.height() / height);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, width, height), ToQColor(kFigureBackground));

    painter.save();
    painter.setClipRect(box);
    if (figure.style == StudyFigure::Style::Line)
        PaintLine(painter, figure.points, mapping, scale);
    else if (figure.style == StudyFigure::Style::Cells)
        PaintCells(painter, figure, mapping);
    else
        PaintDots(painter, figure.points, figure.dotColor, mapping, scale);
    PaintCurves(painter, figure, mapping, scale);
    PaintMarks(painter, figure, mapping, scale);
    painter.restore();
    if (lineEnd)
        PaintLineEnd(painter, *lineEnd, mapping, box, tickFont, tickLength, gap, scale);
    PaintLegend(painter, legend, QPointF(box.left(), belowTitle), tickFont, gap, scale);

    const double lineWidth = std::max(1.0, std::round(scale));
    const double half = lineWidth / 2;
    painter.setPen(QPen(ToQColor(kFigureLineColor), lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(half, half, -half, -half));
    painter.setFont(tickFont);
    for (const AxisTick& tick : xTicks) {
        const double x = std::floor(mapping.Column(tick.value)) + half;
        painter.drawLine(QPointF(x, box.bottom()), QPointF(x, box.bottom() + tickLength));
        painter.drawText(QPointF(x - tickMetrics.horizontalAdvance(tick.label) / 2,
                                 box.bottom() + tickLength + gap + tickMetrics.ascent()),
                         tick.label);
    }
    for (const AxisTick& tick : yTicks) {
        const double y = std::floor(mapping.Row(tick.value)) + half;
        painter.drawLine(QPointF(box.left() - tickLength, y), QPointF(box.left(), y));
        painter.drawText(QPointF(box.left() - tickLength - gap - tickMetrics.horizontalAdvance(tick.label),
                                 y + (tickMetrics.ascent() - tickMetrics.descent()) / 2),
                         tick.label);
    }

    painter.setFont(labelFont);
    const QString xLabel = GreekLettering(figure.xLabel);
    const QString yLabel = GreekLettering(figure.yLabel);
    painter.drawText(QPointF(box.center().x() - labelMetrics.horizontalAdvance(xLabel) / 2,
                             height - padding - labelMetrics.descent()),
                     xLabel);
    painter.save();
    painter.translate(padding + labelMetrics.ascent(), box.center().y() + labelMetrics.horizontalAdvance(yLabel) / 2);
    painter.rotate(-90);
    painter.drawText(QPointF(0, 0), yLabel);
    painter.restore();

    if (!figure.title.isEmpty()) {
        painter.setFont(titleFont);
        const QString title = titleMetrics.elidedText(figure.title, Qt::ElideRight, width - 2 * padding);
        painter.drawText(QPointF((width - titleMetrics.horizontalAdvance(title)) / 2, padding + titleMetrics.ascent()),
                         title);
    }
    painter.restore();
}

QString FieldWords(int field)
{
    const std::string_view words = kRunFields[static_cast<std::size_t>(field)].description;
    return QString::fromLatin1(words.data(), static_cast<qsizetype>(words.size()));
}

}  // namespace pendulum
