/*
 * Keeps the sampled steps of a pendulum run and turns them into a status line, a picture of the
 * arm and two charts over time. BeginRun clears the state, AddStep feeds it while the run goes on,
 * and EndRun hands over to the replay, where the clock's position picks the kept step to show.
 * ShownStep and Series decide whether there is something to show, and the drawing methods build
 * lists of shapes from their answer without changing the model. After BeginRun no step is shown
 * until parameters_ is set again, since the drive and the charts' time span are computed from it.
 */
#include "pendulum/app/companion_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <utility>

#include "pendulum/sim/pendulum_stepper.h"

namespace pendulum {
namespace {

// The omega chart's range is the largest |omega| rounded up to this.
constexpr double kOmegaRangeStep = 0.5;

// The swing: the arm's length as a share of the view's smaller side, the
// bob's radius and the drive's arc as shares of the arm. The drive's arrow
// sweeps its whole arc at a torque of kTorqueForWholeArc, so that a stronger
// drive draws a longer arrow, not just one that swings the same way.
constexpr double kArmShare = 0.38;
constexpr double kBobShare = 0.08;
constexpr double kDriveArcShare = 0.55;
constexpr double kTorqueForWholeArc = 2;
constexpr double kWholeArc = 2 * std::numbers::pi / 3;
constexpr double kArrowHead = 9;
constexpr double kPivotRadius = 4;
constexpr double kSwingFont = 12;
constexpr double kSwingLineHeight = 15;
constexpr double kSwingMargin = 8;

// A chart: room left of the plot for the range's ends, a margin around it,
// and a line above it for the title.
constexpr double kChartLeft = 44;
constexpr double kChartMargin = 6;
constexpr double kChartTitleHeight = 12;
constexpr double kChartFont = 11;
constexpr double kTraceWidth = 1.5;
constexpr double kSectionDotRadius = 3.5;

// The format must hold exactly one conversion for a double. Text beyond 63 characters is cut off
// by snprintf, not written past the buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// An arrow along the arc around the pivot from straight down,
// counter-clockwise for a positive torque: the way it turns theta.
void AddDriveArrow(Drawing& drawing, DrawPoint pivot, double radius, double torque)
{
    // The clamp stops the arrow at a third of a turn: a torque of 1 gives 1 / 2 * 120 = 60
    // degrees, a torque of 2 or more 120, and a negative torque the same the other way round.
    const double span = std::clamp(torque / kTorqueForWholeArc, -1.0, 1.0) * kWholeArc;
    // Below one degree there is no arrow, so its direction never has to be chosen for a span of
    // zero.
    if (std::fabs(span) < std::numbers::pi / 180)
        return;
    // Angles run counter-clockwise from the positive x axis, so straight down is a quarter turn
    // back.
    constexpr double kDown = -std::numbers::pi / 2;
    Shape arc = RoundShape(ShapeKind::kArc, kDriveColor, pivot, radius);
    arc.lineWidth = 3;
    arc.startAngle = kDown;
    arc.spanAngle = span;
    drawing.push_back(std::move(arc));
    const double end = kDown + span;
    // The sine is subtracted because y grows downwards in a drawing while the angles run
    // counter-clockwise.
    const DrawPoint tip{pivot.x + radius * std::cos(end), pivot.y - radius * std::sin(end)};
    // Along the arc at the tip, the way the arrow points.
    const double sense = span > 0 ? 1 : -1;
    // The derivative of the tip's position by its angle, turned round for a negative span.
    // Straight down with a positive span it is (1, 0), to the right, which is counter-clockwise
    // there.
    const DrawPoint along{-std::sin(end) * sense, -std::cos(end) * sense};
    const DrawPoint across{along.y, -along.x};
    Shape head;
    head.kind = ShapeKind::kPolygon;
    head.color = kDriveColor;
    // The head's base sits at the arc's end, 5.4 to either side of it, and its point lies 9
    // further on, so the arrow reaches a little beyond the angle of the torque.
    head.points = {{tip.x + along.x * kArrowHead, tip.y + along.y * kArrowHead},
                   {tip.x + across.x * kArrowHead * 0.6, tip.y + across.y * kArrowHead * 0.6},
                   {tip.x - across.x * kArrowHead * 0.6, tip.y - across.y * kArrowHead * 0.6}};
    drawing.push_back(std::move(head));
}

}  // namespace

// The text is put directly behind the word "Run" in the messages, so it has to bring its own
// leading space; left empty, the sentence still reads well.
CompanionModel::CompanionModel(std::string whereRunIs) : whereRunIs_(std::move(whereRunIs)) {}

// Starts a run with nothing left of the last one. The clock is paused and emptied first, so a
// replay still playing does not go on over steps that are about to be cleared.
void CompanionModel::BeginRun()
{
    clock_.Pause();
    clock_.Reset(0, 0);
    running_ = true;
    everRun_ = true;
    kept_ = true;
    parameters_.reset();
    steps_.clear();
    latest_.reset();
    largestOmega_ = 0;
}

// Takes the next sampled step of the run. The latest step and the largest omega are updated before
// the check of kept_, so the swing and the status go on following a run that is too long to keep.
void CompanionModel::AddStep(std::int32_t step, double wrappedTheta, double omega)
{
    latest_ = CompanionStep{step, wrappedTheta, omega};
    largestOmega_ = std::max(largestOmega_, std::fabs(omega));
    if (!kept_)
        return;
    if (steps_.size() >= kMostKeptSteps) {
        // Too many to keep: none rather than a part.
        kept_ = false;
        // Swapping with an empty vector gives the memory back, which clear() would not. kept_
        // stays false until the next BeginRun, so the later steps are not collected either.
        std::vector<CompanionStep>().swap(steps_);
        return;
    }
    steps_.push_back(*latest_);
    // The clock's range grows with the run, from the first kept step to this one.
    clock_.Reset(StepTime(steps_.front().step), StepTime(step));
}

// Sets the clock to the range of the kept steps for a replay, or to an empty range if there are
// none. The latter also removes the range that AddStep had set before it dropped the steps.
void CompanionModel::EndRun()
{
    running_ = false;
    if (kept_ && !steps_.empty())
        clock_.Reset(StepTime(steps_.front().step), StepTime(steps_.back().step));
    else
        clock_.Reset(0, 0);
}

// One kept step is not enough, as the clock would have no stretch of time to run through. Play and
// SeekToSlider do nothing unless this holds.
bool CompanionModel::Replayable() const { return !running_ && kept_ && parameters_ && steps_.size() > 1; }

void CompanionModel::Play()
{
    if (Replayable())
        clock_.Play();
}

void CompanionModel::SeekToSlider(int position)
{
    // The slider's position is a share of the clock's range: with kept times from 10 to 30, the
    // middle of the slider seeks to 10 + 20 / 2 = 20.
    if (Replayable())
        clock_.SeekTo(clock_.Start() + (clock_.End() - clock_.Start()) * position / kSliderSteps);
}

int CompanionModel::SliderPosition() const
{
    const double length = clock_.End() - clock_.Start();
    // The inverse of SeekToSlider, rounded to the nearest slider step. An empty range gives 0
    // instead of a division by zero.
    return length > 0 ? static_cast<int>(std::lround((clock_.Position() - clock_.Start()) / length * kSliderSteps)) : 0;
}

// The qualified name picks the free function, which this member's own name would otherwise hide.
// Callers use the result as an index into steps_, so they check first that steps_ is not empty.
std::size_t CompanionModel::KeptStepAt(double time) const
{
    return pendulum::KeptStepAt(std::span<const CompanionStep>(steps_), time);
}

// The step that the pictures are about: the latest one during a run, even if the steps are no
// longer kept, and the kept one at the clock's position afterwards. It is empty without
// parameters_, so a caller that gets a value may dereference parameters_.
std::optional<std::int32_t> CompanionModel::ShownStep() const
{
    if (!parameters_)
        return std::nullopt;
    if (running_)
        return latest_ ? std::optional(latest_->step) : std::nullopt;
    if (!kept_ || steps_.empty())
        return std::nullopt;
    return steps_[KeptStepAt(clock_.Position())].step;
}

// The order of the cases matters: each one relies on those before it. The last line is reached
// only with a latest step and kept steps, so the clock's range is that of the run so far.
std::string CompanionModel::Status() const
{
    if (!everRun_ || (!running_ && !parameters_))
        return "Nothing to show: press \"Run\"" + whereRunIs_ + ".";
    const std::optional<std::int32_t> step = ShownStep();
    if (running_ && !latest_)
        return "Running: no sampled step yet.";
    if (running_ && !kept_)
        return "step " + std::to_string(latest_->step) + ": too many sampled steps to keep for a replay";
    if (!running_ && !latest_)
        return "The last run sampled no step.";
    if (!running_ && !kept_)
        return "The last run sampled too many steps to keep: nothing to replay.";
    // During a run parameters_ may still be unset; ShownStep is then empty and the step reads 0.
    return "t = " + Format("%.2f", clock_.Position()) + " of the kept " + Format("%.2f", clock_.Start()) + " to " +
           Format("%.2f", clock_.End()) + ", step " + std::to_string(step.value_or(0));
}

std::string CompanionModel::RegimeChosenNote(std::string_view name, std::string_view behaviour) const
{
    return std::string(name) + ": " + std::string(behaviour) + ". Press \"Run\"" + whereRunIs_ + " to see it.";
}

// The chart's data for a window of time that ends at the step with this index. The index must be
// valid and parameters_ set, which Series checks before it calls.
ChartSeries CompanionModel::SeriesUpTo(std::size_t index, bool theta) const
{
    const std::span<const CompanionStep> steps(steps_);
    const CompanionStep& at = steps[index];
    ChartSeries trace;
    trace.to = StepTime(at.step);
    trace.from = trace.to - ChartSpan(parameters_->driveFrequency);
    // A largest omega of 1.3 gives ceil(2.6) * 0.5 = 1.5. The outer max keeps the range above zero
    // for a run at rest, as Chart divides by it.
    const double omegaRange = std::max(kOmegaRangeStep, std::ceil(largestOmega_ / kOmegaRangeStep) * kOmegaRangeStep);
    trace.low = theta ? -kPiRun : -omegaRange;
    trace.high = theta ? kPiRun : omegaRange;
    const auto value = [theta](const CompanionStep& step) { return theta ? step.theta : step.omega; };
    std::size_t first = KeptStepAt(trace.from);
    // The step found for the window's start may lie just before it; the trace then begins with the
    // next one.
    if (StepTime(steps[first].step) < trace.from)
        ++first;
    // The division rounds down, so thinning starts at twice kMostChartPoints: up to there the
    // stride is 1 and the steps are all drawn.
    const std::size_t stride = std::max<std::size_t>(1, (index + 1 - first) / kMostChartPoints);
    for (std::size_t i = first; i < index; i += stride)
        trace.points.push_back({StepTime(steps[i].step), value(steps[i])});
    // The shown step is added apart from the loop, so that the trace ends on it whatever the
    // stride.
    trace.points.push_back({trace.to, value(at)});
    // Only instants the kept steps reach: a short run fills part of the span.
    const double reached = std::max(trace.from, StepTime(steps.front().step));
    for (const double instant : SectionInstants(parameters_->driveFrequency, reached, trace.to)) {
        // The mark sits at the section's exact instant but takes its value from a kept step, so it
        // can lie slightly off the trace between two samples.
        const CompanionStep& step = steps[KeptStepAt(instant)];
        if (StepTime(step.step) >= trace.from)
            trace.sectionPoints.push_back({instant, value(step)});
    }
    return trace;
}

std::optional<ChartSeries> CompanionModel::Series(bool theta) const
{
    // Charts only where the kept steps reach the instant shown.
    if (!ShownStep() || !kept_ || steps_.empty())
        return std::nullopt;
    // During a run the chart follows the newest kept step; in a replay it ends at the clock's
    // position, so the trace grows as the replay plays.
    return SeriesUpTo(running_ ? steps_.size() - 1 : KeptStepAt(clock_.Position()), theta);
}

// Shapes are listed from back to front: the bob's disc comes after the arm and covers its end, and
// the pivot's disc covers the other.
Drawing CompanionModel::Swing(double width, double height) const
{
    Drawing drawing;
    drawing.push_back(RectangleShape(ShapeKind::kFillRect, kCompanionBackground, {0, 0}, {width, height}));
    const DrawPoint pivot{width / 2, height / 2};
    const double arm = kArmShare * std::min(width, height);
    Shape orbit = RoundShape(ShapeKind::kCircle, kCompanionGrid, pivot, arm);
    orbit.dashed = true;
    drawing.push_back(std::move(orbit));
    const std::optional<std::int32_t> shown = ShownStep();
    if (!shown) {
        drawing.push_back(TextShape("No sampled steps to show: press \"Run\".", {kSwingMargin, kSwingMargin},
                                    TextAnchor::kTopLeft, kCompanionInk, kSwingFont));
        return drawing;
    }
    // Both sides are valid here because ShownStep had a value: it needs latest_ during a run and
    // kept steps after it.
    const CompanionStep at = running_ ? *latest_ : steps_[KeptStepAt(clock_.Position())];
    const double time = StepTime(at.step);
    const double torque = DriveTorque(*parameters_, time);
    AddDriveArrow(drawing, pivot, kDriveArcShare * arm, torque);

    // Theta is measured from straight down, counter-clockwise: 0 puts the bob below the pivot and
    // pi / 2 to its right.
    const DrawPoint bob{pivot.x + arm * std::sin(at.theta), pivot.y + arm * std::cos(at.theta)};
    Shape armLine = LineShape(kArmColor, 3, {pivot, bob});
    armLine.roundCaps = true;
    drawing.push_back(std::move(armLine));
    drawing.push_back(RoundShape(ShapeKind::kDisc, kBobColor, bob, kBobShare * arm));
    drawing.push_back(RoundShape(ShapeKind::kDisc, kCompanionInk, pivot, kPivotRadius));

    const std::string lines[] = {"t = " + Format("%.2f", time), "theta = " + Format("%.3f", at.theta),
                                 "omega = " + Format("%.3f", at.omega)};
    for (std::size_t line = 0; line < std::size(lines); ++line)
        drawing.push_back(TextShape(lines[line], {kSwingMargin, 6 + kSwingLineHeight * static_cast<double>(line)},
                                    TextAnchor::kTopLeft, kCompanionInk, kSwingFont));
    drawing.push_back(TextShape("drive A cos(phi) = " + Format("%.3f", torque) +
                                    " (A = " + Format("%.3f", parameters_->forceAmplitude) + ")",
                                {kSwingMargin, height - 6}, TextAnchor::kBottomLeft, kDriveColor, kSwingFont));
    return drawing;
}

Drawing CompanionModel::ThetaChart(double width, double height) const
{
    return Chart(width, height, "theta (rad), wrapped to (-pi, pi]", kThetaTraceColor, true);
}

Drawing CompanionModel::OmegaChart(double width, double height) const
{
    return Chart(width, height, "omega (rad per unit of time)", kOmegaTraceColor, false);
}

// Draws the background, title and frame first, so that a chart without data still has its place,
// then the trace inside a clip to the frame.
Drawing CompanionModel::Chart(double width, double height, std::string_view title, Rgb color, bool theta) const
{
    Drawing drawing;
    drawing.push_back(RectangleShape(ShapeKind::kFillRect, kCompanionBackground, {0, 0}, {width, height}));
    drawing.push_back(
        TextShape(std::string(title), {kChartMargin, 2}, TextAnchor::kTopLeft, kCompanionInk, kChartFont));
    const DrawPoint topLeft{kChartLeft, kChartMargin + kChartTitleHeight};
    const DrawPoint bottomRight{width - kChartMargin, height - kChartMargin};
    drawing.push_back(RectangleShape(ShapeKind::kStrokeRect, kCompanionGrid, topLeft, bottomRight));
    const std::optional<ChartSeries> series = Series(theta);
    if (!series)
        return drawing;
    const ChartSeries& trace = *series;
    const double span = trace.to - trace.from;
    const double range = trace.high - trace.low;
    const auto toPixel = [&](DrawPoint point) {
        // A window of no length puts its points at the right edge, where the newest step belongs.
        const double x = span > 0 ? (point.x - trace.from) / span : 1;
        return DrawPoint{topLeft.x + x * (bottomRight.x - topLeft.x),
                         bottomRight.y - (point.y - trace.low) / range * (bottomRight.y - topLeft.y)};
    };
    // The range's ends beside the plot, inside its height.
    drawing.push_back(TextShape(Format("%.3g", trace.high), {kChartLeft - 4, topLeft.y}, TextAnchor::kTopRight,
                                kCompanionInk, kChartFont));
    drawing.push_back(TextShape(Format("%.3g", trace.low), {kChartLeft - 4, bottomRight.y}, TextAnchor::kBottomRight,
                                kCompanionInk, kChartFont));
    if (trace.low < 0 && trace.high > 0) {
        const double zero = toPixel({trace.from, 0}).y;
        drawing.push_back(LineShape(kCompanionGrid, 1, {{topLeft.x, zero}, {bottomRight.x, zero}}));
    }
    // The shapes from here to the kUnclip at the end are cut to the frame. The two must stay
    // paired, or the clip would go on over what is drawn next.
    Shape clip = RectangleShape(ShapeKind::kClip, kCompanionBackground, topLeft, bottomRight);
    drawing.push_back(std::move(clip));
    // The upright lines go below the trace and the dots, added after it, on top.
    for (const DrawPoint& point : trace.sectionPoints) {
        const double x = toPixel(point).x;
        drawing.push_back(LineShape(kSectionMarkColor, 1, {{x, topLeft.y}, {x, bottomRight.y}}));
    }
    // A jump of more than half the range is theta passing +-pi, not motion:
    // the line breaks there.
    Shape piece = LineShape(color, kTraceWidth, {});
    for (std::size_t i = 0; i < trace.points.size(); ++i) {
        if (i > 0 && std::fabs(trace.points[i].y - trace.points[i - 1].y) > range / 2) {
            // A copy, not a move, since the piece's color and width are needed again for the next
            // part of the trace.
            drawing.push_back(piece);
            piece.points.clear();
        }
        piece.points.push_back(toPixel(trace.points[i]));
    }
    drawing.push_back(std::move(piece));
    for (const DrawPoint& point : trace.sectionPoints)
        drawing.push_back(RoundShape(ShapeKind::kDisc, kSectionMarkColor, toPixel(point), kSectionDotRadius));
    Shape unclip;
    unclip.kind = ShapeKind::kUnclip;
    drawing.push_back(std::move(unclip));
    return drawing;
}

}  // namespace pendulum
