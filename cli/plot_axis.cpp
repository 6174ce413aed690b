#include "pendulum/cli/plot_axis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendulum {
namespace {

constexpr double kTargetTicks = 6;
constexpr std::size_t kMaxTicks = 20;
// Tolerance, in steps, that keeps a tick at an end of the range despite
// rounding in the range itself (pi read from a double, say).
constexpr double kEndSlack = 1e-9;

// A round tick spacing (1, 2 or 5 times a power of ten) that gives the
// number of ticks nearest kTargetTicks.
double TickStep(double span)
{
    const double power = std::pow(10.0, std::floor(std::log10(span / kTargetTicks)));
    double best = power;
    for (const double step : {power, 2 * power, 5 * power, 10 * power}) {
        if (std::fabs(span / step - kTargetTicks) < std::fabs(span / best - kTargetTicks))
            best = step;
    }
    return best;
}

// The whole numbers k that put k * step within range.
std::vector<double> StepIndices(AxisRange range, double step)
{
    std::vector<double> indices;
    const double first = std::ceil(range.low / step - kEndSlack);
    const double last = std::floor(range.high / step + kEndSlack);
    // The bound holds where k is too large for k + 1 to differ from k.
    for (double k = first; k <= last && indices.size() < kMaxTicks; ++k)
        indices.push_back(k == 0 ? 0.0 : k);  // no "-0" from ceil(-0.3)
    return indices;
}

// k halves of pi: "0", "π/2", "-π", "3π/2".
QString HalvesOfPi(double k)
{
    static const QString pi = QStringLiteral("π");
    if (k == 0)
        return QStringLiteral("0");
    const bool whole = std::fmod(k, 2.0) == 0;
    const double multiple = whole ? k / 2 : k;
    QString text = multiple == 1 ? pi : multiple == -1 ? QStringLiteral("-") + pi : QString::number(multiple) + pi;
    if (!whole)
        text += QStringLiteral("/2");
    return text;
}

}  // namespace

AxisRange PlotRange(AxisRange given, std::optional<AxisRange> extent)
{
    if (given.low != given.high)
        return given;
    if (!extent)
        return {-1, 1};
    const double margin = extent->high > extent->low ? (extent->high - extent->low) * 0.05 : 0.5;
    return {extent->low - margin, extent->high + margin};
}

std::vector<AxisTick> AxisTicks(AxisRange range, bool atPi)
{
    const double span = range.high - range.low;
    if (!(span > 0) || !std::isfinite(span))
        return {};
    constexpr double pi = std::numbers::pi;
    std::vector<AxisTick> ticks;
    if (atPi && span >= pi) {
        // In halves of pi, so that pi/2 is a whole step.
        const double halves = 2 * std::max(0.5, TickStep(span / pi));
        for (const double k : StepIndices(range, halves * pi / 2))
            ticks.push_back({k * halves * pi / 2, WithMinusSigns(HalvesOfPi(k * halves))});
        return ticks;
    }
    const double step = TickStep(span);
    // A fraction step is the inverse of a whole number: dividing by that puts
    // a tick at the double nearest its round value (1.2, not 12 * 0.1).
    const double inverse = step < 1 ? std::round(1 / step) : 0;
    for (const double k : StepIndices(range, step)) {
        const double value = inverse > 0 ? k / inverse : k * step;
        ticks.push_back({value, WithMinusSigns(QString::number(value, 'g', 6))});
    }
    return ticks;
}

QString WithMinusSigns(QString number) { return number.replace(QLatin1Char('-'), QChar(0x2212)); }

}  // namespace pendulum
