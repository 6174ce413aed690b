/*
 * Holds one zoomable picture of the pendulum's behaviour, either a diagram across the values of a
 * run parameter or the section of a single run. The computing is done by the caller in passes:
 * NextPass describes the next finer level, and Accept takes its points in if they still belong to
 * the current picture. A new range for a diagram raises generation_ and starts again at the
 * coarsest level, so results already under way for the old range are turned away. The zooming and
 * panning methods go through SetRange, which refuses unusable ranges and keeps the history for
 * Back and Forward. Draw, Title and PointsCsv only read this state.
 */
#include "pendulum/app/explorer_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "pendulum/plot/colors.h"
#include "pendulum/sim/decimal_chars.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// Back and forward remember so many ranges.
constexpr std::size_t kHistory = 64;
// A range narrower than this share of its values' size is refused: the
// doubles would no longer tell its columns apart.
constexpr double kNarrowest = 1e-12;

// Six significant digits for reading; where a value has to survive in full, ShortestDecimal is
// used instead.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The titles' and the axes' names' size; the ticks' labels are a pixel less.
constexpr double kTitlePixels = 12;

// A line between two points, dashed or not.
Shape Segment(DrawPoint from, DrawPoint to, Rgb color, bool dashed = false)
{
    Shape shape = LineShape(color, 1, {from, to});
    shape.dashed = dashed;
    return shape;
}

// Both axes must have finite ends, with the low one below the high one by more than the smallest
// share. Around 1 a width of 1e-13 is refused and 1e-11 accepted. A NaN fails the test too.
bool Usable(const ExplorerRange& range)
{
    const auto wide = [](double low, double high) {
        const double size = std::max(std::fabs(low), std::fabs(high));
        return std::isfinite(low) && std::isfinite(high) && high - low > kNarrowest * std::max(size, 1e-300);
    };
    return wide(range.xMin, range.xMax) && wide(range.yMin, range.yMax);
}

// The branches' orbits as lines through their values, the j-th value of one
// point to the j-th of the next: continuation keeps an orbit's section
// points in their order along a branch. Stable solid, unstable dashed;
// folds and doublings marked.
template <class ToX, class ToY>
void DrawBranchLines(Drawing& drawing, const std::vector<ExplorerBranchPoint>& branches, ToX px, ToY py)
{
    // Collected apart and added at the end, so that the marks lie on top of the lines.
    std::vector<Shape> marks;
    for (std::size_t start = 0; start < branches.size();) {
        std::size_t end = start + 1;
        while (end < branches.size() && branches[end].branch == branches[start].branch)
            ++end;
        // One polyline per value and run of segments of one kind, so that a
        // dashed line's pattern runs on along it, however short its steps.
        const std::size_t values = branches[start].values.size();
        for (std::size_t j = 0; j < values; ++j) {
            Shape line;
            for (std::size_t i = start; i + 1 < end; ++i) {
                const ExplorerBranchPoint& from = branches[i];
                const ExplorerBranchPoint& to = branches[i + 1];
                // Without the same number of values at both ends the j-th ones do not match, so
                // the segment is left out and the line has a gap there.
                if (from.values.size() != values || to.values.size() != values)
                    continue;
                // A segment is solid only if both of its ends are stable, so the change at a fold
                // or doubling is drawn dashed.
                const bool dashed = !(from.stable && to.stable);
                const DrawPoint a{px(from.parameter), py(from.values[j])};
                // A new line begins at the start, at a change between solid and dashed, and after
                // a gap. The exact comparison works because both points come from the same numbers
                // through the same functions.
                if (line.points.empty() || line.dashed != dashed || !(line.points.back() == a)) {
                    if (line.points.size() > 1)
                        drawing.push_back(std::move(line));
                    // Segment sets the color and the dashes from two points; one is taken off
                    // again, as the end is added below.
                    line = Segment(a, a, kCurveColor, dashed);
                    line.points.pop_back();
                }
                line.points.push_back({px(to.parameter), py(to.values[j])});
            }
            if (line.points.size() > 1)
                drawing.push_back(std::move(line));
        }
        for (std::size_t i = start; i < end; ++i) {
            if (branches[i].mark == ExplorerBranchPoint::Mark::kNone)
                continue;
            for (const double value : branches[i].values) {
                Shape mark;
                mark.kind = ShapeKind::kDisc;
                mark.color = branches[i].mark == ExplorerBranchPoint::Mark::kFold ? kFoldColor : kDoublingColor;
                mark.points = {{px(branches[i].parameter), py(value)}};
                mark.radius = 3.5;
                marks.push_back(std::move(mark));
            }
        }
        start = end;
    }
    drawing.insert(drawing.end(), marks.begin(), marks.end());
}

}  // namespace

// Ticks at multiples of 1, 2 or 5 times a power of ten. The step is rounded up, so there can be
// fewer than wanted: from 0 to 1 with 4 wanted, the rough step 0.25 becomes 0.5 and the ticks are
// 0, 0.5 and 1. An empty, reversed or infinite range gives none.
std::vector<double> NiceTicks(double low, double high, int wanted)
{
    std::vector<double> ticks;
    if (!(high > low) || wanted < 1 || !std::isfinite(high - low))
        return ticks;
    const double rough = (high - low) / wanted;
    const int exponent = static_cast<int>(std::floor(std::log10(rough)));
    // Stays 10 if the rough step is above 5 times the power of ten: 0.7 leads to a step of 1.
    double factor = 10;
    for (const double nice : {1.0, 2.0, 5.0}) {
        if (nice * std::pow(10, exponent) >= rough) {
            factor = nice;
            break;
        }
    }
    // Each tick a whole multiple of the step, by one rounding: k * factor
    // over a power of ten, so that 1.1 is the double nearest 1.1.
    const double scale = std::pow(10, std::abs(exponent));
    const auto tickOf = [&](double k) { return exponent < 0 ? k * factor / scale : k * factor * scale; };
    const double step = tickOf(1);
    // The small tolerance keeps a tick that rounding puts just outside an end. The limit of 1000
    // also ends the loop where k is so large that adding 1 no longer changes it. The comparison
    // with 0 turns a negative zero into a plain one, so that its label is not "-0".
    for (double k = std::ceil(low / step - 1e-9); tickOf(k) <= high + step * 1e-9 && ticks.size() < 1000; ++k)
        ticks.push_back(tickOf(k) == 0 ? 0 : tickOf(k));
    return ticks;
}

ExplorerModel::ExplorerModel(Kind kind, const RunParameters& parameters, int field, ExplorerAxis axis,
                             const ExplorerRange& range)
    : kind_(kind)
    , parameters_(parameters)
    , field_(field)
    , axis_(axis)
    , range_(range)
{}

ExplorerModel ExplorerModel::Diagram(const RunParameters& parameters, int field, ExplorerAxis axis,
                                     const ExplorerRange& range)
{
    return {Kind::kDiagram, parameters, field, axis, range};
}

// A section varies no parameter, so its field is the start angle, whose own value NextPass passes
// on. The name must stay one that FieldNamed knows, as the result is dereferenced at once.
ExplorerModel ExplorerModel::Section(const RunParameters& parameters, const ExplorerRange& range)
{
    return {Kind::kSection, parameters, *FieldNamed("start-theta"), ExplorerAxis::kOmega, range};
}

// Describes the work for the level after the one shown, or nothing once the finest is there. It
// changes no state, so asking again before Accept gives the same pass.
std::optional<ExplorerPass> ExplorerModel::NextPass() const
{
    const auto& levels = kind_ == Kind::kDiagram ? kDiagramLevels : kSectionLevels;
    const int level = shownLevel_ + 1;
    if (level >= static_cast<int>(levels.size()))
        return std::nullopt;
    const ExplorerLevel& wanted = levels[static_cast<std::size_t>(level)];
    ExplorerPass pass;
    pass.generation = generation_;
    pass.level = level;
    pass.field = field_;
    pass.skipPeriods = wanted.skipPeriods;
    pass.periods = wanted.periods;
    pass.parameters = parameters_;
    if (kind_ == Kind::kDiagram) {
        pass.first = range_.xMin;
        pass.count = wanted.values;
        // The values include both ends of the range, hence one step fewer than values: 101 values
        // from 1 to 2 are 0.01 apart.
        pass.step = (range_.xMax - range_.xMin) / static_cast<double>(wanted.values - 1);
    } else {
        pass.first = parameters_.*kRunFields[static_cast<std::size_t>(field_)].real;
    }
    return pass;
}

// Takes a pass's points if they are for the current generation and finer than those shown.
// Otherwise it returns false and leaves the picture alone, so late or repeated results do no harm
// to it.
bool ExplorerModel::Accept(const ExplorerPass& pass, std::vector<ExplorerPoint> points)
{
    if (pass.generation != generation_ || pass.level <= shownLevel_)
        return false;
    shownLevel_ = pass.level;
    points_ = std::move(points);
    return true;
}

// The one place where range_ changes after construction. With remember the old range goes onto the
// way back and the way forward is dropped; Back and Forward pass false, as they move the entries
// themselves.
void ExplorerModel::SetRange(const ExplorerRange& range, bool remember)
{
    if (!Usable(range) || range == range_)
        return;
    if (remember) {
        back_.push_back(range_);
        // The oldest range makes room for the new one.
        if (back_.size() > kHistory)
            back_.erase(back_.begin());
        forward_.clear();
    }
    range_ = range;
    // The section's points stay what they are; the diagram's values change.
    if (kind_ == Kind::kDiagram) {
        // The old points stay until a pass for the new range arrives, so the picture is not blank
        // meanwhile. The branches are cleared at once, and shownLevel_ of -1 makes NextPass begin
        // at level 0.
        ++generation_;
        shownLevel_ = -1;
        branches_.clear();
    }
}

// Branches belong to a diagram's generation like its points, but have no levels: a later list for
// the same generation replaces the earlier one.
bool ExplorerModel::AcceptBranches(std::uint64_t generation, std::vector<ExplorerBranchPoint> points)
{
    if (generation != generation_ || kind_ != Kind::kDiagram)
        return false;
    branches_ = std::move(points);
    return true;
}

// The inverse of px in Draw. Both treat the plot as at least one pixel wide, which keeps them in
// step and avoids a division by zero in a tiny view.
double ExplorerModel::XAt(double px, double width) const
{
    const double share = (px - kLeft) / std::max(width - kLeft - kRight, 1.0);
    return range_.xMin + share * (range_.xMax - range_.xMin);
}

double ExplorerModel::YAt(double py, double height) const
{
    // Counted up from the plot's lower edge, because pixels grow downwards and values upwards.
    const double share = (height - kBottom - py) / std::max(height - kTop - kBottom, 1.0);
    return range_.yMin + share * (range_.yMax - range_.yMin);
}

void ExplorerModel::ZoomTo(DrawPoint corner, DrawPoint opposite, double width, double height)
{
    // A click is no rectangle.
    if (std::fabs(corner.x - opposite.x) < 4 || std::fabs(corner.y - opposite.y) < 4)
        return;
    const double x1 = XAt(corner.x, width);
    const double x2 = XAt(opposite.x, width);
    const double y1 = YAt(corner.y, height);
    const double y2 = YAt(opposite.y, height);
    // Sorted, so that the rectangle can be dragged in whichever direction.
    SetRange({std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)}, true);
}

// Scales the range around the value under the pointer, which stays where it is on the screen; a
// factor below 1 zooms in. From 0 to 10 about 2 with 0.5 the range becomes 1 to 6, and 2 is still
// a fifth of the way along.
void ExplorerModel::ZoomAbout(DrawPoint at, double factor, double width, double height)
{
    if (!(factor > 0))
        return;
    const double x = XAt(at.x, width);
    const double y = YAt(at.y, height);
    SetRange({x + (range_.xMin - x) * factor, x + (range_.xMax - x) * factor, y + (range_.yMin - y) * factor,
              y + (range_.yMax - y) * factor},
             true);
}

// Moves the range so that the picture follows the pointer. On a plot 200 pixels wide from 0 to 10,
// a drag by 20 to the right gives -1 to 9. The sign differs for y, whose pixels run the other way.
// Only the call that starts a drag is remembered, so Back undoes the drag as a whole.
void ExplorerModel::Pan(double dx, double dy, double width, double height, bool startsDrag)
{
    const double shiftX = dx / std::max(width - kLeft - kRight, 1.0) * (range_.xMax - range_.xMin);
    const double shiftY = dy / std::max(height - kTop - kBottom, 1.0) * (range_.yMax - range_.yMin);
    SetRange({range_.xMin - shiftX, range_.xMax - shiftX, range_.yMin + shiftY, range_.yMax + shiftY}, startsDrag);
}

void ExplorerModel::Back()
{
    if (back_.empty())
        return;
    // The current range is stored before SetRange replaces it. Forward does the same in the other
    // direction, so the two undo each other.
    forward_.push_back(range_);
    const ExplorerRange previous = back_.back();
    back_.pop_back();
    SetRange(previous, false);
}

void ExplorerModel::Forward()
{
    if (forward_.empty())
        return;
    back_.push_back(range_);
    const ExplorerRange next = forward_.back();
    forward_.pop_back();
    SetRange(next, false);
}

std::string ExplorerModel::Title() const
{
    const auto& levels = kind_ == Kind::kDiagram ? kDiagramLevels : kSectionLevels;
    // Null until a first pass is accepted for the current generation; the title then says that it
    // is computing.
    const ExplorerLevel* level = shownLevel_ >= 0 ? &levels[static_cast<std::size_t>(shownLevel_)] : nullptr;
    std::string title;
    if (kind_ == Kind::kDiagram) {
        title = std::string(kRunFields[static_cast<std::size_t>(field_)].description) + " against the section's " +
                (axis_ == ExplorerAxis::kTheta ? "theta" : "omega");
        if (level)
            title += ", " + std::to_string(level->values) + " values, " + std::to_string(level->skipPeriods) + " + " +
                     std::to_string(level->periods) + " periods";
    } else {
        title = "Section at A " + Number(parameters_.forceAmplitude) + ", f " + Number(parameters_.driveFrequency) +
                ", q " + Number(parameters_.qualityFactor);
        if (level)
            title += ", " + std::to_string(level->periods) + " periods";
    }
    if (!level)
        title += ", computing...";
    return title;
}

// Returns a new diagram with the same field, axis and range if the parameters differ in some other
// field, and nothing if they do not. The field across the diagram is left out of the comparison,
// since its values come from the range.
std::optional<ExplorerModel> ExplorerModel::ForParameters(const RunParameters& parameters) const
{
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        const RunField& row = kRunFields[field];
        if (static_cast<int>(field) != field_ && (row.IsReal() ? parameters.*row.real != parameters_.*row.real
                                                               : parameters.*row.integer != parameters_.*row.integer))
            return Diagram(parameters, field_, axis_, range_);
    }
    return std::nullopt;
}

// The shortest decimal with its point replaced by the given separator: 1.5 with a comma becomes
// "1,5". A number without a point is returned unchanged.
std::string ExplorerValueText(double value, std::string_view decimalSeparator)
{
    std::string text = ShortestDecimal(value);
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

std::string ExplorerNoBranchesStatus(std::string_view failure) { return "No branches: " + std::string(failure); }

std::string ExplorerPickedStatus(int field, double value)
{
    return std::string(kRunFields[static_cast<std::size_t>(field)].description) + " = " + ShortestDecimal(value) +
           ": its section in the second picture";
}

// The place of a field in the table of those a diagram can run across. A field that is not in it
// gives 0, the first entry.
std::size_t ExplorerAcrossIndex(int field)
{
    for (std::size_t i = 0; i < kExplorerAcross.size(); ++i) {
        if (FieldNamed(kExplorerAcross[i].option) == field)
            return i;
    }
    return 0;
}

ExplorerModel OpeningDiagram(const RunParameters& parameters, int field, ExplorerAxis axis)
{
    const ExplorerAcross& across = kExplorerAcross[ExplorerAcrossIndex(field)];
    const double yLimit = axis == ExplorerAxis::kTheta ? std::numbers::pi : 3;
    // The field is taken from the table's entry and not from the argument, so that it matches the
    // entry's range even when the index fell back to 0.
    return ExplorerModel::Diagram(parameters, *FieldNamed(across.option), axis,
                                  {across.low, across.high, -yLimit, yLimit});
}

ExplorerModel OpeningSection(const RunParameters& parameters)
{
    return ExplorerModel::Section(parameters, {-std::numbers::pi, std::numbers::pi, -3, 3});
}

// Writes the title as a comment line, the columns' names and then the points. They are not cut to
// the range, so a zoomed section still exports its points in full.
std::string ExplorerModel::PointsCsv() const
{
    std::string csv = "# " + Title() + "\n";
    if (kind_ == Kind::kDiagram) {
        csv += kRunFields[static_cast<std::size_t>(field_)].option;
        csv += axis_ == ExplorerAxis::kTheta ? ",theta\n" : ",omega\n";
    } else {
        csv += "theta,omega\n";
    }
    for (const ExplorerPoint& point : points_)
        csv += ShortestDecimal(point.x) + ',' + ShortestDecimal(point.y) + '\n';
    return csv;
}

// Builds the picture from back to front: backdrop, ticks, then points, branches and pointer inside
// a clip, and the frame and texts last. The pointer and the dragged rectangle are in pixels of the
// view, not in values.
Drawing ExplorerModel::Draw(double width, double height, std::optional<DrawPoint> pointer,
                            std::optional<std::array<DrawPoint, 2>> dragging) const
{
    Drawing drawing;
    const double left = kLeft;
    // The plot stays at least one pixel wide and high, so a very small view does not turn it
    // inside out.
    const double right = std::max(width - kRight, left + 1);
    const double top = kTop;
    const double bottom = std::max(height - kBottom, top + 1);
    const auto px = [&](double x) { return left + (x - range_.xMin) / (range_.xMax - range_.xMin) * (right - left); };
    const auto py = [&](double y) { return bottom - (y - range_.yMin) / (range_.yMax - range_.yMin) * (bottom - top); };

    drawing.push_back(RectangleShape(ShapeKind::kFillRect, kFigureBackdrop, {0, 0}, {width, height}));
    drawing.push_back(RectangleShape(ShapeKind::kFillRect, kWhite, {left, top}, {right, bottom}));
    // Ticks and their labels, following the range.
    for (const double tick : NiceTicks(range_.xMin, range_.xMax, std::max(3, static_cast<int>((right - left) / 70)))) {
        drawing.push_back(Segment({px(tick), bottom}, {px(tick), bottom + 5}, kAxisColor));
        drawing.push_back(
            TextShape(Number(tick), {px(tick) - 16, bottom + 7}, TextAnchor::kTopLeft, kFigureInk, kTitlePixels - 1));
    }
    for (const double tick : NiceTicks(range_.yMin, range_.yMax, std::max(2, static_cast<int>((bottom - top) / 50)))) {
        drawing.push_back(Segment({left - 5, py(tick)}, {left, py(tick)}, kAxisColor));
        drawing.push_back(
            TextShape(Number(tick), {left - 7, py(tick) + 6}, TextAnchor::kBottomRight, kFigureInk, kTitlePixels - 1));
    }
    // The points, clipped to the frame.
    drawing.push_back(RectangleShape(ShapeKind::kClip, kWhite, {left, top}, {right, bottom}));
    Shape dots;
    dots.kind = ShapeKind::kDots;
    dots.color = kFigureInk;
    // Smaller dots once there are very many, so that dense areas do not run together so soon.
    dots.lineWidth = points_.size() > 20000 ? 1 : 1.5;
    dots.points.reserve(points_.size());
    for (const ExplorerPoint& point : points_) {
        const double x = px(point.x);
        const double y = py(point.y);
        // Points outside the plot are dropped here rather than left to the clip, which keeps the
        // drawing small when zoomed in. One pixel is allowed on each side, so that a dot on the
        // edge is still partly seen.
        if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1)
            dots.points.push_back({x, y});
    }
    drawing.push_back(std::move(dots));
    DrawBranchLines(drawing, branches_, px, py);
    if (dragging) {
        const auto& [a, b] = *dragging;
        Shape box = RectangleShape(ShapeKind::kStrokeRect, kDriveColor, {std::min(a.x, b.x), std::min(a.y, b.y)},
                                   {std::max(a.x, b.x), std::max(a.y, b.y)});
        box.dashed = true;
        drawing.push_back(std::move(box));
    }
    // Only the pointer's x is checked, so the line also shows while the pointer is above or below
    // the plot.
    if (pointer && pointer->x >= left && pointer->x <= right)
        drawing.push_back(Segment({pointer->x, top}, {pointer->x, bottom}, kCurveColor, true));
    // Ends the clip before the frame is drawn, which would otherwise lose the outer part of its
    // line. DrawingSvg reads no points for this kind, so the corners are just filler.
    drawing.push_back(RectangleShape(ShapeKind::kUnclip, kWhite, {0, 0}, {0, 0}));
    drawing.push_back(RectangleShape(ShapeKind::kStrokeRect, kAxisColor, {left, top}, {right, bottom}));
    // The axes' names, the title, and the pointer's value.
    const std::string across = kind_ == Kind::kDiagram
                                   ? std::string(kRunFields[static_cast<std::size_t>(field_)].description)
                                   : std::string("theta");
    const std::string up = kind_ == Kind::kDiagram && axis_ == ExplorerAxis::kTheta ? "theta" : "omega";
    drawing.push_back(TextShape(across, {right, height - 4}, TextAnchor::kBottomRight, kFigureInk, kTitlePixels));
    drawing.push_back(TextShape(up, {4, top - 4}, TextAnchor::kBottomLeft, kFigureInk, kTitlePixels));
    drawing.push_back(TextShape(Title(), {left, 4}, TextAnchor::kTopLeft, kFigureInk, kTitlePixels));
    if (pointer && pointer->x >= left && pointer->x <= right)
        drawing.push_back(TextShape(across + " = " + Number(XAt(pointer->x, width)), {right, top + 2},
                                    TextAnchor::kTopRight, kCurveColor, kTitlePixels));
    return drawing;
}

}  // namespace pendulum
