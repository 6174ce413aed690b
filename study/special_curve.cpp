// A fold or a period doubling followed in two parameters a and b.
//
// A point of the curve is z = (theta, omega, a, b) with
//   R(z) = P^k(theta, omega) - (theta, omega) - (2 pi m, 0) = 0
//   g(z) = det(M -+ I) = 0,
// three equations in four unknowns, so a curve, followed as a branch is:
// predict along the null vector of the 3 x 4 Jacobian, correct with Newton
// on the three equations and t . (z - z_predicted) = 0. R's derivatives are
// integrated with the orbit, one map for each parameter; g's are forward
// differences, which slow Newton near its end to linear convergence at a
// rate of about their relative error, 1e-6, and leave its solution where it
// is.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "orbit_equations.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

using Vec4 = std::array<double, 4>;

// Newton steps Correct may take before it gives up, which makes the follower halve its step.
constexpr int kCorrectorIterations = 16;
// Relative to 1 plus the largest component of z: where that is 3, Newton ends once no component
// moves more than 4e-11.
constexpr double kConvergedStep = 1e-11;
// Bounds the two components of R only; g is judged by MultiplierGap instead.
constexpr double kLargestResidual = 1e-8;
// The cosine of about 20 degrees, the most the tangent may turn between neighbouring points.
constexpr double kLeastTangentCosine = 0.94;
constexpr double kDifferenceStep = 1e-6;

double Dot4(const Vec4& a, const Vec4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

double MaxNorm4(const Vec4& a)
{
    return std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]), std::fabs(a[3])});
}

// One evaluation of the equations at z. Evaluate leaves tangent and iterations at zero: Correct
// sets the iterations, FollowSpecialCurve the tangent.
struct CurveState {
    Vec4 z{};
    std::array<Vec4, 3> jacobian{};  // of R and g
    Vec4 values{};                   // R, g; the fourth unused
    MapImage image;                  // at z, without parameter derivative
    Vec4 tangent{};
    int iterations = 0;
};

// Evaluates and corrects points of the curve. The parameters a and b live inside a_ and change
// with every evaluation, so each method that integrates places its own point first, and one
// follower can't serve two threads at once.
class CurveFollower {
public:
    CurveFollower(const RunParameters& parameters, const CurveOptions& options, int period, std::int64_t turns)
        : doubling_(options.kind == BranchPointKind::kPeriodDoubling)
        , a_(parameters, options.orbit, period, MapParameterOfField(options.xField))
        , b_(MapParameterOfField(options.yField))
    {
        // Fixes m in R for the whole curve.
        a_.SetTurns(turns);
    }

    OrbitEquations& Equations() { return a_; }

    // R, g and their Jacobian at z.
    std::optional<CurveState> Evaluate(const Vec4& z)
    {
        CurveState state;
        state.z = z;
        try {
            Place(z);
            const PhaseState x{z[0], z[1]};
            // The orbit is integrated twice, once for each parameter's derivative; the residual, g
            // and M are all taken from the first map.
            const MapImage byA = a_.Image(x);
            const MapImage byB = a_.Image(x, b_);
            const PhaseState residual = a_.Residual(byA, x);
            const double g = SpecialTestFunction(byA, doubling_);
            const std::array<double, 4>& m = byA.jacobian;
            state.jacobian[0] = {m[0] - 1, m[1], byA.parameterDerivative[0], byB.parameterDerivative[0]};
            state.jacobian[1] = {m[2], m[3] - 1, byA.parameterDerivative[1], byB.parameterDerivative[1]};
            for (std::size_t k = 0; k < 4; ++k) {
                Vec4 shifted = z;
                // The shift grows with the component: 1e-6 at zero, 4e-6 at 3.
                const double h = kDifferenceStep * (1 + std::fabs(z[k]));
                shifted[k] += h;
                Place(shifted);
                // Shifting a or b acts through Place, shifting theta or omega through the start
                // given here; g needs no parameter derivative.
                const MapImage image = a_.Image({shifted[0], shifted[1]}, MapParameter::kNone);
                state.jacobian[2][k] = (SpecialTestFunction(image, doubling_) - g) / h;
            }
            // The last shift left b displaced in a_, so the point's own parameters go back.
            Place(z);
            state.values = {residual[0], residual[1], g, 0};
            state.image = byA;
        } catch (const EMathError&) {
            // A failed integration becomes an empty result, which ends Correct and lets the
            // follower try a shorter step; other exceptions pass through.
            return std::nullopt;
        }
        return state;
    }

    // The unit null vector of the Jacobian, turned along `along`.
    static std::optional<Vec4> Tangent(const CurveState& state, const Vec4& along)
    {
        // Its components are the signed 3 x 3 minors.
        Vec4 t{};
        for (std::size_t skip = 0; skip < 4; ++skip) {
            std::array<std::array<double, 3>, 3> minor{};
            for (std::size_t row = 0; row < 3; ++row) {
                std::size_t column = 0;
                for (std::size_t k = 0; k < 4; ++k) {
                    if (k != skip)
                        minor[row][column++] = state.jacobian[row][k];
                }
            }
            const double determinant = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                                       minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                                       minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
            // With these alternating signs, the product with any row of the Jacobian is a 4 x 4
            // determinant with two equal rows, hence zero.
            t[skip] = (skip % 2 == 0 ? 1 : -1) * determinant;
        }
        const double length = std::sqrt(Dot4(t, t));
        // All minors vanish where the three rows are dependent, and no single direction is left.
        // The negated comparison also refuses NaN.
        if (!(length > 0) || !std::isfinite(length))
            return std::nullopt;
        // Minors fix the direction only up to sign; without this the follower could turn back on
        // itself.
        const double sign = Dot4(t, along) < 0 ? -1 : 1;
        for (double& component : t)
            component *= sign / length;
        return t;
    }

    // Newton on R = 0, g = 0 and normal . z = value.
    std::optional<CurveState> Correct(Vec4 z, const Vec4& normal, double value)
    {
        // Each pass solves a 4 x 4 system: the three equations, and the plane that picks one point
        // of the curve. With the tangent as normal the plane lies across the curve; with a unit
        // vector along a or b it holds that parameter at value.
        for (int iteration = 1; iteration <= kCorrectorIterations; ++iteration) {
            const std::optional<CurveState> state = Evaluate(z);
            if (!state)
                return std::nullopt;
            Vec4 step{};
            const std::array<Vec4, 4> matrix{state->jacobian[0], state->jacobian[1], state->jacobian[2], normal};
            const Vec4 right{-state->values[0], -state->values[1], -state->values[2], value - Dot4(normal, z)};
            if (!SolveSquare<4>(matrix, right, step))
                return std::nullopt;
            for (std::size_t k = 0; k < 4; ++k)
                z[k] += step[k];
            if (MaxNorm4(step) <= kConvergedStep * (1 + MaxNorm4(z))) {
                // The step has already moved z, so the state is evaluated again and its values,
                // Jacobian and image belong to the point returned.
                std::optional<CurveState> done = Evaluate(z);
                if (!done || std::max({std::fabs(done->values[0]), std::fabs(done->values[1])}) > kLargestResidual ||
                    MultiplierGap(done->image, doubling_) > 1e-8)
                    return std::nullopt;
                done->iterations = iteration;
                return done;
            }
        }
        return std::nullopt;
    }

    PeriodicOrbit OrbitAt(const CurveState& state)
    {
        // The last evaluation may have been at another point, and the state's image is valid only
        // with its own parameters.
        Place(state.z);
        return OrbitThrough(a_, {state.z[0], state.z[1]}, state.image, state.iterations).orbit;
    }

private:
    void Place(const Vec4& z)
    {
        a_.SetParameterValue(z[2]);
        a_.SetParameterValue(b_, z[3]);
    }

    bool doubling_;
    OrbitEquations a_;
    MapParameter b_;
};

bool InBox(const CurveOptions& options, const Vec4& z)
{
    // The edges count as inside, and theta and omega are ignored, so a caller may pass zeros for
    // them.
    return z[2] >= options.xLow && z[2] <= options.xHigh && z[3] >= options.yLow && z[3] <= options.yHigh;
}

}  // namespace

void CheckCurveRequest(const RunParameters& parameters, const CurveOptions& options, int period)
{
    CheckOrbitRequest(parameters, options.orbit, period);
    if (options.kind == BranchPointKind::kRegular)
        throw StudyRequestError("a curve follows a fold or a period doubling");
    for (const int field : {options.xField, options.yField}) {
        if (!IsOrbitParameterField(field))
            throw StudyRequestError("a curve moves two of " + OrbitParameterFieldNames() + ", not " +
                                    std::string(kRunFields[static_cast<std::size_t>(field)].option));
    }
    if (options.xField == options.yField)
        throw StudyRequestError("a curve moves two different parameters");
    // Written as a negation so that NaN ends are refused too. The widths must be finite, which
    // rules out infinite ends.
    if (!(options.xLow < options.xHigh && options.yLow < options.yHigh) ||
        !std::isfinite(options.xHigh - options.xLow) || !std::isfinite(options.yHigh - options.yLow))
        throw StudyRequestError("the curve's box needs each low end below its high end");
    const double x = ParameterValue(parameters, MapParameterOfField(options.xField));
    const double y = ParameterValue(parameters, MapParameterOfField(options.yField));
    if (!InBox(options, {0, 0, x, y}))
        throw StudyRequestError("the curve starts at (" + ShortestText(x) + ", " + ShortestText(y) +
                                "), outside its box");
    // The largest step must be finite because it is the cap on the step's growth.
    if (!(options.smallestStep > 0 && options.smallestStep <= options.firstStep &&
          options.firstStep <= options.largestStep && std::isfinite(options.largestStep)))
        throw StudyRequestError("the steps need 0 < smallest <= first <= largest");
    // The start counts as a point of each side, so 2 allows one step.
    if (options.maxPointsPerSide < 2)
        throw StudyRequestError("a curve needs at least 2 points a side");
}

CurveSummary FollowSpecialCurve(const RunParameters& parameters, const CurveOptions& options,
                                const PeriodicOrbit& start, const std::function<void(const CurvePoint&)>& onPoint)
{
    CheckCurveRequest(parameters, options, start.period);
    CurveFollower follower(parameters, options, start.period, start.turns);
    const Vec4 z0{start.points[0].theta, start.points[0].omega,
                  ParameterValue(parameters, MapParameterOfField(options.xField)),
                  ParameterValue(parameters, MapParameterOfField(options.yField))};
    // The start itself, with a held: onto the curve from the located point.
    std::optional<CurveState> first = follower.Correct(z0, {0, 0, 1, 0}, z0[2]);
    if (!first)
        throw OrbitError(std::string(options.kind == BranchPointKind::kFold ? "No fold" : "No period doubling") +
                         " of the orbit of period " + std::to_string(start.period) +
                         " is found where the curve starts");
    CurveSummary summary;
    const auto emit = [&](int side, std::int64_t index, const CurveState& state) {
        CurvePoint point;
        point.side = side;
        point.index = index;
        point.x = state.z[2];
        point.y = state.z[3];
        point.orbit = follower.OrbitAt(state);
        ++summary.points;
        onPoint(point);
    };
    // The start is delivered once, under side 0; both sides number their own points from 1.
    emit(0, 0, *first);
    for (int side = 0; side < 2; ++side) {
        std::string& end = summary.ends[static_cast<std::size_t>(side)];
        const std::optional<Vec4> tangent = CurveFollower::Tangent(*first, {0, 0, 0, side == 0 ? 1.0 : -1.0});
        if (!tangent) {
            end = "the curve has no tangent where it starts";
            continue;
        }
        CurveState current = *first;
        current.tangent = *tangent;
        double step = options.firstStep;
        std::int64_t index = 0;
        for (;;) {
            if (index + 1 >= options.maxPointsPerSide) {
                end = "it reached " + std::to_string(options.maxPointsPerSide) + " points";
                break;
            }
            Vec4 predicted{};
            for (std::size_t k = 0; k < 4; ++k)
                predicted[k] = current.z[k] + step * current.tangent[k];
            // The value is that of the predicted point, so Newton moves only across the tangent
            // and the step along it is kept.
            std::optional<CurveState> next =
                follower.Correct(predicted, current.tangent, Dot4(current.tangent, predicted));
            std::optional<Vec4> nextTangent;
            if (next)
                nextTangent = CurveFollower::Tangent(*next, current.tangent);
            // A sharp turn counts as a failure like a lost Newton: the step was too long for the
            // bend or landed on another curve. The retry starts from the same current point.
            if (!next || !nextTangent || Dot4(*nextTangent, current.tangent) < kLeastTangentCosine) {
                step /= 2;
                // From 0.01 with a smallest step of 0.001, the tries are 0.005, 0.0025 and
                // 0.00125; the next, 0.000625, ends the side.
                if (step < options.smallestStep) {
                    end = "Newton no longer converges past (" + ShortestText(current.z[2]) + ", " +
                          ShortestText(current.z[3]) + ")";
                    break;
                }
                continue;
            }
            next->tangent = *nextTangent;
            // When both parameters are out, a's edge is tried first.
            if (!InBox(options, next->z)) {
                // The last point on the box's edge that the step crossed.
                const bool xOut = next->z[2] < options.xLow || next->z[2] > options.xHigh;
                const double edge = xOut ? (next->z[2] < options.xLow ? options.xLow : options.xHigh)
                                         : (next->z[3] < options.yLow ? options.yLow : options.yHigh);
                const Vec4 normal = xOut ? Vec4{0, 0, 1, 0} : Vec4{0, 0, 0, 1};
                // Newton starts from the last point inside, with the crossed parameter held at the
                // edge. If it fails, the side just ends without an edge point.
                const std::optional<CurveState> last = follower.Correct(current.z, normal, edge);
                // Past a corner, the curve may meet the extended edge outside the box; such a
                // point is dropped.
                if (last && (xOut ? last->z[3] >= options.yLow && last->z[3] <= options.yHigh
                                  : last->z[2] >= options.xLow && last->z[2] <= options.xHigh))
                    emit(side, ++index, *last);
                end = "it left the box at (" + ShortestText(next->z[2]) + ", " + ShortestText(next->z[3]) + ")";
                break;
            }
            emit(side, ++index, *next);
            // Quick convergence lengthens the step, 0.02 to 0.03, and 4 to 7 iterations leave it
            // alone. From 8 on it is halved, but here it stops at the smallest step, since the
            // point itself was good.
            if (next->iterations <= 3)
                step = std::min(step * 1.5, options.largestStep);
            else if (next->iterations >= 8)
                step = std::max(step / 2, options.smallestStep);
            current = *next;
        }
    }
    return summary;
}

}  // namespace pendulum
