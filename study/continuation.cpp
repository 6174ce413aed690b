// Pseudo-arclength continuation of periodic orbits in one parameter, with
// folds and period doublings located and a cascade's branches taken.
//
// A point of a branch is y = (theta, omega, parameter) with
//   R(y) = P^k(theta, omega) - (theta, omega) - (2 pi m, 0) = 0.
// Its tangent t spans the null space of R's 2 x 3 Jacobian [M - I | dP/dp],
// the cross product of its rows (M the Jacobian of P^k, dP/dp its derivative
// by the parameter, both integrated with the orbit). A step predicts
// y + s t and corrects with Newton on R(y) = 0 and t . (y - y_predicted) = 0,
// whose Jacobian stays regular at a fold, where dp/ds passes through 0.
//
// The test functions are det(M + I) = (1 + mu1)(1 + mu2), zero at a
// doubling, and det(M - I), zero at a fold; a change of sign between two
// points is located by the Illinois variant of regula falsi on the step's
// length from the first, each trial point corrected onto the branch, until
// the multiplier is within 1e-10 of -1 or +1.
#include "pendulum/study/continuation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "orbit_equations.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

using Vec3 = std::array<double, 3>;

constexpr int kCorrectorIterations = 12;
constexpr double kConvergedStep = 1e-12;
constexpr double kLargestResidual = 1e-8;
// A located point's multiplier is this close to -1 or +1.
constexpr double kLocatedMultiplier = 1e-10;
constexpr int kMostLocatingSteps = 80;
// Successive tangents turning by more than about 20 degrees: the step was
// too long to trust that it stayed on the branch.
constexpr double kLeastTangentCosine = 0.94;

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double MaxNorm3(const Vec3& a) { return std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])}); }

bool Solve3(const std::array<Vec3, 3>& a, const Vec3& b, Vec3& x) { return SolveSquare<3>(a, b, x); }

// A point of a branch with what was integrated there.
struct BranchState {
    Vec3 y{};
    MapImage image;
    Vec3 tangent{};
    int iterations = 0;
};

// The branch's Jacobian's rows, [M - I | dP/dp].
std::array<Vec3, 2> JacobianRows(const MapImage& image)
{
    const std::array<double, 4>& m = image.jacobian;
    return {Vec3{m[0] - 1, m[1], image.parameterDerivative[0]}, Vec3{m[2], m[3] - 1, image.parameterDerivative[1]}};
}

// The unit tangent at a point, turned to go on the way `along` goes.
std::optional<Vec3> Tangent(const MapImage& image, const Vec3& along)
{
    const auto [r1, r2] = JacobianRows(image);
    Vec3 t{r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
    const double length = std::sqrt(Dot(t, t));
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    const double sign = Dot(t, along) < 0 ? -1 : 1;
    for (double& component : t)
        component *= sign / length;
    return t;
}

// The orbit's map at y, with the derivative by the parameter.
MapImage ImageAt(OrbitEquations& equations, const Vec3& y)
{
    equations.SetParameterValue(y[2]);
    return equations.Image({y[0], y[1]});
}

// Newton on R(y) = 0 and normal . y = value, from y.
std::optional<BranchState> Correct(OrbitEquations& equations, Vec3 y, const Vec3& normal, double value)
{
    for (int iteration = 1; iteration <= kCorrectorIterations; ++iteration) {
        MapImage image;
        try {
            image = ImageAt(equations, y);
        } catch (const EMathError&) {
            return std::nullopt;
        }
        const PhaseState residual = equations.Residual(image, {y[0], y[1]});
        const auto [r1, r2] = JacobianRows(image);
        Vec3 step{};
        if (!Solve3({r1, r2, normal}, {-residual[0], -residual[1], value - Dot(normal, y)}, step))
            return std::nullopt;
        for (int k = 0; k < 3; ++k)
            y[k] += step[k];
        if (MaxNorm3(step) <= kConvergedStep * (1 + MaxNorm3(y))) {
            BranchState state;
            state.y = y;
            try {
                state.image = ImageAt(equations, y);
            } catch (const EMathError&) {
                return std::nullopt;
            }
            if (MaxNorm(equations.Residual(state.image, {y[0], y[1]})) > kLargestResidual)
                return std::nullopt;
            state.iterations = iteration;
            return state;
        }
    }
    return std::nullopt;
}

double TestFunction(const MapImage& image, BranchPointKind kind)
{
    return SpecialTestFunction(image, kind == BranchPointKind::kPeriodDoubling);
}

double MultiplierGap(const MapImage& image, BranchPointKind kind)
{
    return MultiplierGap(image, kind == BranchPointKind::kPeriodDoubling);
}

// An eigenvector of M for its real multiplier mu.
PhaseState Eigenvector(const MapImage& image, double mu)
{
    const std::array<double, 4>& m = image.jacobian;
    const PhaseState first{m[1], mu - m[0]};
    const PhaseState second{mu - m[3], m[2]};
    const PhaseState& v = MaxNorm(first) >= MaxNorm(second) ? first : second;
    const double length = std::hypot(v[0], v[1]);
    return {v[0] / length, v[1] / length};
}

class Continuation {
public:
    Continuation(const ContinuationOptions& options, const BranchPointSink& onPoint)
        : options_(options)
        , onPoint_(onPoint)
    {}

    ContinuationSummary Run(const RunParameters& parameters, const PeriodicOrbit& start)
    {
        OrbitEquations equations(parameters, options_.orbit, start.period, MapParameterOfField(options_.field));
        equations.SetTurns(start.turns);
        const Vec3 y{start.points[0].theta, start.points[0].omega, equations.ParameterValue()};
        const std::optional<BranchState> first = Correct(equations, y, {0, 0, 1}, y[2]);
        if (!first)
            throw OrbitError("The orbit of period " + std::to_string(start.period) +
                             " is no longer found where the branch starts");
        BranchState state = *first;
        const std::optional<Vec3> tangent = Tangent(state.image, {0, 0, options_.upward ? 1.0 : -1.0});
        if (!tangent)
            throw OrbitError("The branch has no tangent where it starts");
        state.tangent = *tangent;
        Follow(equations, state, -1, true);
        return std::move(summary_);
    }

private:
    // The orbit at a state, and whether it repeats sooner than its period.
    OrbitFound OrbitAt(const OrbitEquations& equations, const BranchState& state) const
    {
        return OrbitThrough(equations, {state.y[0], state.y[1]}, state.image, state.iterations);
    }

    void Emit(int branch, std::int64_t index, const BranchState& state, const PeriodicOrbit& orbit,
              BranchPointKind kind)
    {
        BranchPoint point;
        point.branch = branch;
        point.index = index;
        point.parameter = state.y[2];
        point.orbit = orbit;
        point.kind = kind;
        if (kind != BranchPointKind::kRegular)
            summary_.specialPoints.push_back(point);
        ++summary_.points;
        onPoint_(point);
    }

    bool InWindow(double parameter) const { return parameter >= options_.low && parameter <= options_.high; }

    // Follows a branch from `start` along its tangent; parent is the branch
    // it was taken from at a doubling (-1: none), where the fold's test
    // function is zero at the start and so says nothing until the next point.
    void Follow(OrbitEquations& equations, BranchState current, int parent, bool testFromStart)
    {
        const int branch = static_cast<int>(summary_.branches.size());
        BranchInfo info;
        info.branch = branch;
        info.parent = parent;
        info.period = equations.Period();
        info.turns = equations.Turns();
        info.startParameter = current.y[2];
        info.doubling = parent < 0 ? 0 : takenAt_;
        summary_.branches.push_back(info);
        std::int64_t index = 0;
        PeriodicOrbit orbit = OrbitAt(equations, current).orbit;
        Emit(branch, index, current, orbit, BranchPointKind::kRegular);
        double step = parent < 0 ? options_.firstStep : std::min(options_.firstStep, StepAfterSwitch(current));
        bool testing = testFromStart;
        std::string end;
        for (;;) {
            if (index + 1 >= options_.maxPointsPerBranch) {
                end = "it reached " + std::to_string(options_.maxPointsPerBranch) + " points";
                break;
            }
            Vec3 predicted{};
            for (int k = 0; k < 3; ++k)
                predicted[k] = current.y[k] + step * current.tangent[k];
            std::optional<BranchState> next =
                Correct(equations, predicted, current.tangent, Dot(current.tangent, predicted));
            std::optional<Vec3> tangent;
            std::optional<OrbitFound> found;
            if (next) {
                tangent = Tangent(next->image, current.tangent);
                if (tangent && Dot(*tangent, current.tangent) >= kLeastTangentCosine) {
                    found = OrbitAt(equations, *next);
                    // A step that lands on an orbit of a shorter period has
                    // left a doubled branch for its parent.
                    if (found->smallestPeriod != equations.Period())
                        found.reset();
                }
            }
            if (!found) {
                step /= 2;
                if (step < options_.smallestStep) {
                    end = "Newton no longer converges past " + ParameterText(current.y[2]);
                    break;
                }
                continue;
            }
            next->tangent = *tangent;
            if (!InWindow(next->y[2])) {
                const double edge = next->y[2] > options_.high ? options_.high : options_.low;
                end = "the parameter reached " + ParameterText(edge);
                EndAtEdge(equations, current, edge, branch, index);
                break;
            }
            if (testing)
                LocateSpecialPoints(equations, current, step, *next, branch, index);
            testing = true;
            orbit = std::move(found->orbit);
            Emit(branch, ++index, *next, orbit, BranchPointKind::kRegular);
            // Few corrections: the branch is straight enough for longer
            // steps; many: shorter ones.
            if (next->iterations <= 3)
                step = std::min(step * 1.5, options_.largestStep);
            else if (next->iterations >= 6)
                step = std::max(step / 2, options_.smallestStep);
            current = *next;
        }
        BranchInfo& done = summary_.branches[static_cast<std::size_t>(branch)];
        done.end = end;
        done.endParameter = current.y[2];
        done.points = index + 1;
    }

    // A branch just taken at a doubling begins with steps of the scale of
    // how far it is from its parent's start.
    double StepAfterSwitch(const BranchState& start) const
    {
        const double gap = std::fabs(start.y[2] - summary_.branches.front().startParameter);
        return std::max(options_.smallestStep * 16, 0.05 * gap);
    }

    static std::string ParameterText(double value) { return ShortestText(value); }

    // The branch's last point, on the window's edge, which becomes `inside`.
    void EndAtEdge(OrbitEquations& equations, BranchState& inside, double edge, int branch, std::int64_t& index)
    {
        std::optional<BranchState> last = Correct(equations, inside.y, {0, 0, 1}, edge);
        if (last) {
            last->tangent = inside.tangent;
            const OrbitFound found = OrbitAt(equations, *last);
            if (found.smallestPeriod == equations.Period()) {
                LocateSpecialPoints(equations, inside, std::nullopt, *last, branch, index);
                Emit(branch, ++index, *last, found.orbit, BranchPointKind::kRegular);
                inside = *last;
            }
        }
    }

    // The special points between two points of a branch, each located and
    // handed on; at a doubling where the orbit loses its stability a
    // cascade takes the doubled branch. `step` is the arclength from `from`
    // along its tangent that led to `to`; none when `to` was reached
    // otherwise (the window's edge), and then the corrections hold the
    // parameter instead.
    void LocateSpecialPoints(OrbitEquations& equations, const BranchState& from, std::optional<double> step,
                             const BranchState& to, int branch, std::int64_t index)
    {
        for (const BranchPointKind kind : {BranchPointKind::kFold, BranchPointKind::kPeriodDoubling}) {
            const double before = TestFunction(from.image, kind);
            const double after = TestFunction(to.image, kind);
            if (!(before * after < 0))
                continue;
            const std::optional<BranchState> located = Locate(equations, from, step, to, kind, before, after);
            if (!located)
                continue;
            const OrbitFound found = OrbitAt(equations, *located);
            Emit(branch, index, *located, found.orbit, kind);
            const bool losesStability = StabilityOf(MultipliersOf(from.image)) == OrbitStability::kStable;
            if (kind == BranchPointKind::kPeriodDoubling && options_.cascade && losesStability &&
                2 * equations.Period() <= options_.maxPeriod)
                TakeDoubledBranch(equations, *located, branch);
        }
    }

    // Regula falsi, Illinois variant, on the test function along the step.
    std::optional<BranchState> Locate(OrbitEquations& equations, const BranchState& from, std::optional<double> step,
                                      const BranchState& to, BranchPointKind kind, double before, double after) const
    {
        // The position along the step: arclength on the tangent, or the
        // parameter itself at the edge.
        double low = step ? 0 : from.y[2];
        double high = step ? *step : to.y[2];
        double fLow = before;
        double fHigh = after;
        std::optional<BranchState> best;
        int side = 0;
        for (int iteration = 0; iteration < kMostLocatingSteps; ++iteration) {
            const double position = (low * fHigh - high * fLow) / (fHigh - fLow);
            std::optional<BranchState> trial;
            if (step) {
                Vec3 predicted{};
                for (int k = 0; k < 3; ++k)
                    predicted[k] = from.y[k] + position * from.tangent[k];
                trial = Correct(equations, predicted, from.tangent, Dot(from.tangent, predicted));
            } else {
                trial = Correct(equations, from.y, {0, 0, 1}, position);
            }
            if (!trial)
                return best;
            const std::optional<Vec3> tangent = Tangent(trial->image, from.tangent);
            if (!tangent)
                return best;
            trial->tangent = *tangent;
            const double value = TestFunction(trial->image, kind);
            best = trial;
            if (MultiplierGap(trial->image, kind) < kLocatedMultiplier || value == 0 || high - low <= 0)
                return best;
            if (value * fLow < 0) {
                high = position;
                fHigh = value;
                if (side == -1)
                    fLow /= 2;
                side = -1;
            } else {
                low = position;
                fLow = value;
                if (side == 1)
                    fHigh /= 2;
                side = 1;
            }
        }
        return best;
    }

    // At a doubling of period k, the branch of period 2k leaves along the
    // eigenvector of the multiplier -1, with the parameter about where it
    // is: a step along it, corrected with the step's length along it held,
    // lands on the doubled branch rather than back on the parent, which
    // moves across it only as the parameter does.
    void TakeDoubledBranch(const OrbitEquations& parentEquations, const BranchState& doubling, int parent)
    {
        const std::array<std::complex<double>, 2> multipliers = MultipliersOf(doubling.image);
        const double mu = std::fabs(multipliers[0].real() + 1) < std::fabs(multipliers[1].real() + 1)
                              ? multipliers[0].real()
                              : multipliers[1].real();
        const PhaseState v = Eigenvector(doubling.image, mu);
        OrbitEquations equations(parentEquations.Parameters(), options_.orbit, 2 * parentEquations.Period(),
                                 parentEquations.Parameter());
        equations.SetTurns(2 * parentEquations.Turns());
        const Vec3 direction{v[0], v[1], 0};
        for (const double offset : {1e-3, 1e-4, 1e-2}) {
            const Vec3 predicted{doubling.y[0] + offset * v[0], doubling.y[1] + offset * v[1], doubling.y[2]};
            std::optional<BranchState> start = Correct(equations, predicted, direction, Dot(direction, predicted));
            if (!start || OrbitAt(equations, *start).smallestPeriod != equations.Period())
                continue;
            // Away from the doubling, whichever way the parameter then goes.
            const Vec3 away{start->y[0] - doubling.y[0], start->y[1] - doubling.y[1], start->y[2] - doubling.y[2]};
            const std::optional<Vec3> tangent = Tangent(start->image, away);
            if (!tangent)
                continue;
            start->tangent = *tangent;
            takenAt_ = doubling.y[2];
            Follow(equations, *start, parent, false);
            return;
        }
        BranchInfo info;
        info.branch = static_cast<int>(summary_.branches.size());
        info.parent = parent;
        info.period = equations.Period();
        info.turns = equations.Turns();
        info.startParameter = doubling.y[2];
        info.doubling = doubling.y[2];
        info.endParameter = doubling.y[2];
        info.end = "no orbit of period " + std::to_string(equations.Period()) + " was found at the doubling";
        summary_.branches.push_back(info);
    }

    const ContinuationOptions& options_;
    const BranchPointSink& onPoint_;
    ContinuationSummary summary_;
    double takenAt_ = 0;  // the doubling the branch being opened was taken at
};

}  // namespace

const char* BranchPointWords(BranchPointKind kind)
{
    switch (kind) {
    case BranchPointKind::kRegular:
        return "regular";
    case BranchPointKind::kFold:
        return "fold";
    case BranchPointKind::kPeriodDoubling:
        return "period-doubling";
    }
    return "";
}

bool IsOrbitParameterField(int field)
{
    return field >= 0 && field < kFieldCount && MapParameterOfField(field) != MapParameter::kNone;
}

std::string OrbitParameterFieldNames()
{
    std::string names;
    std::vector<std::string_view> fields;
    for (int field = 0; field < kFieldCount; ++field) {
        if (IsOrbitParameterField(field))
            fields.push_back(kRunFields[static_cast<std::size_t>(field)].option);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        names += (i == 0 ? "" : i + 1 == fields.size() ? " or " : ", ") + std::string(fields[i]);
    return names;
}

void CheckContinuationRequest(const RunParameters& parameters, const ContinuationOptions& options, int period)
{
    CheckOrbitRequest(parameters, options.orbit, period);
    if (!IsOrbitParameterField(options.field))
        throw StudyRequestError("continuation moves " + OrbitParameterFieldNames() + ", not " +
                                std::string(kRunFields[static_cast<std::size_t>(options.field)].option));
    if (!(options.low < options.high) || !std::isfinite(options.low) || !std::isfinite(options.high))
        throw StudyRequestError("the parameter's window needs a low end below its high end");
    const double value = ParameterValue(parameters, MapParameterOfField(options.field));
    if (value < options.low || value > options.high)
        throw StudyRequestError("the branch starts at " +
                                std::string(kRunFields[static_cast<std::size_t>(options.field)].option) + " " +
                                ShortestText(value) + ", outside its window " + ShortestText(options.low) + ":" +
                                ShortestText(options.high));
    if (!(options.smallestStep > 0 && options.smallestStep <= options.firstStep &&
          options.firstStep <= options.largestStep && std::isfinite(options.largestStep)))
        throw StudyRequestError("the steps need 0 < smallest <= first <= largest");
    if (options.maxPointsPerBranch < 2)
        throw StudyRequestError("a branch needs at least 2 points");
    if (options.cascade && (options.maxPeriod < 2 * period || options.maxPeriod > kMaxOrbitPeriod))
        throw StudyRequestError("a cascade's longest period must be from twice the orbit's, " +
                                std::to_string(2 * period) + ", to " + std::to_string(kMaxOrbitPeriod));
}

ContinuationSummary FollowBranch(const RunParameters& parameters, const ContinuationOptions& options,
                                 const PeriodicOrbit& start, const BranchPointSink& onPoint)
{
    CheckContinuationRequest(parameters, options, start.period);
    Continuation continuation(options, onPoint);
    return continuation.Run(parameters, start);
}

std::vector<double> CascadeDoublings(const ContinuationSummary& summary)
{
    std::vector<double> doublings;
    int current = 0;
    for (;;) {
        const auto first = std::find_if(
            summary.specialPoints.begin(), summary.specialPoints.end(), [current](const BranchPoint& point) {
                return point.branch == current && point.kind == BranchPointKind::kPeriodDoubling;
            });
        if (first == summary.specialPoints.end())
            return doublings;
        doublings.push_back(first->parameter);
        const auto child = std::find_if(summary.branches.begin(), summary.branches.end(),
                                        [current](const BranchInfo& b) { return b.parent == current && b.points > 0; });
        if (child == summary.branches.end())
            return doublings;
        current = child->branch;
    }
}

std::vector<double> FeigenbaumRatios(std::span<const double> doublings)
{
    std::vector<double> ratios;
    for (std::size_t n = 1; n + 1 < doublings.size(); ++n)
        ratios.push_back((doublings[n] - doublings[n - 1]) / (doublings[n + 1] - doublings[n]));
    return ratios;
}

}  // namespace pendulum
