// Newton on the section map, and what an orbit's point says about it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "orbit_equations.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_request.h"

namespace pendulum {
namespace {

constexpr double kTwoPiDouble = 2 * std::numbers::pi;

// Newton's last step is below this share of the state when the state is
// as exact as the map's rounding lets it be.
constexpr double kConvergedStep = 1e-12;
// A residual above this is no orbit, whatever the step.
constexpr double kLargestResidual = 1e-8;
// Section points closer than this, theta on the circle, are the same.
constexpr double kSamePoint = 1e-7;

// Null stands for an integrator without a section map. CheckOrbitRequest turns that into an error;
// OrbitEquations keeps the pointer and calls through it untested, so a request has to be checked
// before its equations are used.
const IntegratorWork* WorkWithMap(const Integrator& integrator)
{
    const IntegratorWork* work = integrator.Row().work;
    return work->sectionMap ? work : nullptr;
}

std::string GuessText(const PhaseState& x)
{
    return "theta = " + ShortestText(x[0]) + ", omega = " + ShortestText(x[1]);
}

}  // namespace

MapParameter MapParameterOfField(int field)
{
    // Matching the member pointer instead of the field's index keeps this right when the table's
    // rows are reordered.
    const double RunParameters::*member = kRunFields[static_cast<std::size_t>(field)].real;
    if (member == &RunParameters::forceAmplitude)
        return MapParameter::kForceAmplitude;
    if (member == &RunParameters::driveFrequency)
        return MapParameter::kDriveFrequency;
    if (member == &RunParameters::qualityFactor)
        return MapParameter::kQualityFactor;
    return MapParameter::kNone;
}

double ParameterValue(const RunParameters& parameters, MapParameter parameter)
{
    switch (parameter) {
    case MapParameter::kForceAmplitude:
        return parameters.forceAmplitude;
    case MapParameter::kDriveFrequency:
        return parameters.driveFrequency;
    case MapParameter::kQualityFactor:
        return parameters.qualityFactor;
    case MapParameter::kNone:
        break;
    }
    // kNone reads as 0 here and is ignored by SetParameterValue, so equations without a moving
    // parameter can go through both.
    return 0;
}

void SetParameterValue(RunParameters& parameters, MapParameter parameter, double value)
{
    switch (parameter) {
    case MapParameter::kForceAmplitude:
        parameters.forceAmplitude = value;
        break;
    case MapParameter::kDriveFrequency:
        parameters.driveFrequency = value;
        break;
    case MapParameter::kQualityFactor:
        parameters.qualityFactor = value;
        break;
    case MapParameter::kNone:
        break;
    }
}

OrbitEquations::OrbitEquations(const RunParameters& parameters, const OrbitOptions& options, int period,
                               MapParameter parameter)
    : parameters_(parameters)
    , options_(options)
    , work_(WorkWithMap(options.integrator))
    , period_(period)
    , parameter_(parameter)
{}

MapImage OrbitEquations::Image(const PhaseState& x, MapParameter parameter) const
{
    return work_->sectionMap(parameters_, options_.phase, options_.integrator, x, period_, parameter, options_.control);
}

PhaseState OrbitEquations::Advance(const PhaseState& x, std::int64_t periods) const
{
    return work_
        ->sectionMap(parameters_, options_.phase, options_.integrator, x, periods, MapParameter::kNone,
                     options_.control)
        .x;
}

PhaseState OrbitEquations::Residual(const MapImage& image, const PhaseState& x) const
{
    // Theta is not wrapped here, so an orbit that rotates comes back 2 pi m further on. With one
    // turn, theta going from 0.5 to 6.7832 leaves a residual near 0.
    return {image.x[0] - x[0] - kTwoPiDouble * static_cast<double>(turns_), image.x[1] - x[1]};
}

std::int64_t OrbitEquations::TurnsFrom(const MapImage& image, const PhaseState& x) const
{
    // A theta that moves by 6.5 gives 6.5 / 6.283 = 1.03, so 1 turn; by -6.5, -1.
    return std::llround((image.x[0] - x[0]) / kTwoPiDouble);
}

double MaxNorm(const PhaseState& x) { return std::max(std::fabs(x[0]), std::fabs(x[1])); }

NewtonResult SolveNewton(const OrbitEquations& equations, PhaseState x)
{
    NewtonResult result;
    // Newton moves x alone, so no derivative by a parameter is asked for, even if the equations
    // have one.
    MapImage image = equations.Image(x, MapParameter::kNone);
    PhaseState residual = equations.Residual(image, x);
    for (int iteration = 1; iteration <= equations.Options().maxIterations; ++iteration) {
        // (M - I) step = -residual, by Cramer's rule.
        const std::array<double, 4>& m = image.jacobian;
        // The turns are constant, so the residual's derivative is the map's Jacobian, stored by
        // rows, less the identity. With a = 2, b = 1, c = 0, d = -1 and residual (1, 1), the
        // determinant is -2 and the step (-1, 1).
        const double a = m[0] - 1;
        const double b = m[1];
        const double c = m[2];
        const double d = m[3] - 1;
        const double determinant = a * d - b * c;
        // A multiplier of 1 makes this determinant zero, as at a fold, and leaves no unique step.
        // The loop then ends unconverged with the last x and its image.
        if (determinant == 0 || !std::isfinite(determinant))
            break;
        const PhaseState step{(-d * residual[0] + b * residual[1]) / determinant,
                              (c * residual[0] - a * residual[1]) / determinant};
        // Cut back a step that would make the residual grow: far from an
        // orbit a whole Newton step can land anywhere.
        double share = 1;
        PhaseState next{};
        MapImage nextImage;
        PhaseState nextResidual{};
        // The shares tried are 1, 1/2, 1/4 and so on down to 1/256, the first below 1/128. That
        // last one is taken even if the residual has not fallen, so one iteration costs at most
        // nine maps.
        for (;;) {
            next = {x[0] + share * step[0], x[1] + share * step[1]};
            bool finite = true;
            try {
                nextImage = equations.Image(next, MapParameter::kNone);
            } catch (const EMathError&) {
                finite = false;
            }
            if (finite) {
                nextResidual = equations.Residual(nextImage, next);
                if (MaxNorm(nextResidual) < MaxNorm(residual) || share < 1.0 / 128)
                    break;
            } else if (share < 1.0 / 128) {
                // Even the smallest share raised a math error, so the last accepted x goes back
                // with the image and residual that belong to it.
                result.x = x;
                result.image = image;
                result.iterations = iteration;
                result.residual = MaxNorm(residual);
                return result;
            }
            share /= 2;
        }
        // The step actually taken is measured, not Newton's whole one. The 1 added to the norm
        // below keeps the limit from vanishing near the origin: for x = (3, 2) it is 4e-12.
        const double moved = share * MaxNorm(step);
        x = next;
        image = nextImage;
        residual = nextResidual;
        result.iterations = iteration;
        if (moved <= kConvergedStep * (1 + MaxNorm(x)) || MaxNorm(residual) == 0) {
            // A short step alone does not show an orbit. The residual has the last word, so this
            // exit can still be unconverged.
            result.converged = MaxNorm(residual) <= kLargestResidual;
            break;
        }
    }
    result.x = x;
    result.image = image;
    result.residual = MaxNorm(residual);
    return result;
}

std::array<std::complex<double>, 2> MultipliersOf(const MapImage& image)
{
    const std::array<double, 4>& m = image.jacobian;
    const double trace = m[0] + m[3];
    // The image's own determinant is used because m[0] * m[3] - m[1] * m[2] loses its digits when
    // strong damping makes it far smaller than its terms.
    const double determinant = image.determinant;
    const double discriminant = trace * trace - 4 * determinant;
    if (discriminant < 0) {
        // A conjugate pair of modulus sqrt(determinant).
        const double real = trace / 2;
        // Rounding near a double eigenvalue can take the difference just below 0, and its root
        // would be NaN.
        const double imaginary = std::sqrt(std::max(determinant - real * real, 0.0));
        return {std::complex<double>(real, imaginary), std::complex<double>(real, -imaginary)};
    }
    // The larger without cancellation, the smaller from the product.
    const double larger = (trace + std::copysign(std::sqrt(discriminant), trace)) / 2;
    // Trace 2.5 and determinant 1 give a discriminant of 2.25, so 2 and then 1 / 2 = 0.5. The
    // larger is 0 only when trace and discriminant both are, and the test then avoids 0 / 0.
    const double smaller = larger != 0 ? determinant / larger : 0;
    return {std::complex<double>(larger, 0), std::complex<double>(smaller, 0)};
}

OrbitStability StabilityOf(const std::array<std::complex<double>, 2>& multipliers)
{
    // Relies on MultipliersOf putting the multiplier of larger modulus first.
    const std::complex<double> larger = multipliers[0];
    if (std::abs(larger) < 1)
        return OrbitStability::kStable;
    // A modulus of exactly 1 lands here as well. A real multiplier of 2 gives kSaddle, -2 gives
    // kFlipSaddle.
    return larger.real() > 0 ? OrbitStability::kSaddle : OrbitStability::kFlipSaddle;
}

double SpecialTestFunction(const MapImage& image, bool doubling)
{
    const double trace = image.jacobian[0] + image.jacobian[3];
    // Multipliers -1 and -0.3 have trace -1.3 and determinant 0.3, so the doubling's function is 1
    // - 1.3 + 0.3 = 0.
    return doubling ? 1 + trace + image.determinant : 1 - trace + image.determinant;
}

double MultiplierGap(const MapImage& image, bool doubling)
{
    const double target = doubling ? -1 : 1;
    double gap = INFINITY;
    // The distance is taken in the complex plane, so a conjugate pair is close only when its
    // imaginary part is small too. For -0.9 and -0.2 a doubling's gap is 0.1.
    for (const std::complex<double>& multiplier : MultipliersOf(image))
        gap = std::min(gap, std::abs(multiplier - target));
    return gap;
}

double WrappedAngle(double theta) { return WrapToPi(static_cast<Extended>(theta)); }

OrbitFound OrbitThrough(const OrbitEquations& equations, const PhaseState& x, const MapImage& image, int iterations)
{
    OrbitFound found;
    PeriodicOrbit& orbit = found.orbit;
    const int period = equations.Period();
    orbit.period = period;
    orbit.turns = equations.Turns();
    orbit.iterations = iterations;
    // The equations' turns enter the residual, so they must be set to those of this orbit before
    // the call.
    orbit.residual = MaxNorm(equations.Residual(image, x));
    orbit.multipliers = MultipliersOf(image);
    orbit.stability = StabilityOf(orbit.multipliers);
    orbit.points.reserve(static_cast<std::size_t>(period));
    // The unwrapped point is the one advanced; only the stored copies are wrapped.
    PhaseState point = x;
    found.smallestPeriod = period;
    for (int k = 0; k < period; ++k) {
        // For period 6 the points at k = 1, 2 and 3 are compared with the first, and the earliest
        // match is kept. Wrapping the difference as well lets angles just either side of pi count
        // as the same.
        const OrbitPoint wrapped{WrappedAngle(point[0]), point[1]};
        // The orbit is back at its first point sooner: its period divides.
        if (k > 0 && found.smallestPeriod == period && period % k == 0 &&
            std::fabs(WrappedAngle(wrapped.theta - orbit.points[0].theta)) < kSamePoint &&
            std::fabs(wrapped.omega - orbit.points[0].omega) < kSamePoint)
            found.smallestPeriod = k;
        orbit.points.push_back(wrapped);
        // A step from the last point would only lead back to the first, so period - 1 advances are
        // enough.
        if (k + 1 < period)
            point = equations.Advance(point, 1);
    }
    return found;
}

double ContinuousMultiplierProduct(const RunParameters& parameters, int period)
{
    // Damping -omega / q shrinks phase-space area at the constant rate 1 / q, whatever the
    // trajectory, so the product needs no integration. Period 2 with a drive period of 3 and q = 2
    // gives exp(-3), about 0.05.
    return std::exp(-static_cast<double>(period) * static_cast<double>(DrivePeriod(parameters.driveFrequency)) /
                    parameters.qualityFactor);
}

const char* StabilityWords(OrbitStability stability)
{
    switch (stability) {
    case OrbitStability::kStable:
        return "stable";
    case OrbitStability::kSaddle:
        return "saddle";
    case OrbitStability::kFlipSaddle:
        return "flip-saddle";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

std::string OrbitIntegratorNames()
{
    std::string names;
    // Built from the integrators' table, so the error message follows any row that gains or loses
    // a section map.
    for (const IntegratorRow& row : Integrators()) {
        if (row.work->sectionMap)
            names += (names.empty() ? "" : " or ") + std::string(row.name);
    }
    return names;
}

void CheckOrbitRequest(const RunParameters& parameters, const OrbitOptions& options, int period)
{
    if (!WorkWithMap(options.integrator))
        throw StudyRequestError("periodic orbits need an integrator whose section map is smooth, " +
                                OrbitIntegratorNames() + ", not " + std::string(options.integrator.Name()));
    if (period < 1 || period > kMaxOrbitPeriod)
        throw StudyRequestError("the period must be from 1 to " + std::to_string(kMaxOrbitPeriod) + ", not " +
                                std::to_string(period));
    if (!std::isfinite(options.phase) || std::fabs(options.phase) > 1e9)
        throw StudyRequestError("the section's phase must be a number of radians within 1e9");
    CheckStudyLength(parameters.driveFrequency, period, options.integrator);
    // The quality factor is a divisor in ContinuousMultiplierProduct, so 0 is refused; the finite
    // test turns away NaN as well as infinity.
    if (parameters.qualityFactor == 0 || !std::isfinite(parameters.qualityFactor))
        throw StudyRequestError("the quality factor must be a finite number other than 0 for periodic orbits");
}

PeriodicOrbit FindPeriodicOrbit(const RunParameters& parameters, const OrbitOptions& options, int period,
                                OrbitPoint guess)
{
    CheckOrbitRequest(parameters, options, period);
    OrbitEquations equations(parameters, options, period);
    const PhaseState start{guess.theta, guess.omega};
    // The turns are fixed from the guess before Newton starts and stay put while it runs, since a
    // count that changed between steps would make the residual jump by 2 pi.
    equations.SetTurns(equations.TurnsFrom(equations.Image(start, MapParameter::kNone), start));
    const NewtonResult solved = SolveNewton(equations, start);
    if (!solved.converged)
        throw OrbitError("No orbit of period " + std::to_string(period) + " found from " + GuessText(start) +
                         ": Newton did not converge in " + std::to_string(solved.iterations) +
                         " iterations (the residual is " + ShortestText(solved.residual) + ")");
    OrbitFound found = OrbitThrough(equations, solved.x, solved.image, solved.iterations);
    // A point of period 1 also solves the equations of period 2, so Newton can converge on a
    // shorter orbit than the one asked for.
    if (found.smallestPeriod < period)
        throw OrbitError("The orbit found from " + GuessText(start) + " repeats after " +
                         std::to_string(found.smallestPeriod) + " drive periods, not " + std::to_string(period) +
                         ": it is an orbit of period " + std::to_string(found.smallestPeriod));
    // The orbit is a member of a local, which a plain return would copy, points and all.
    return std::move(found.orbit);
}

AttractorGuess GuessFromAttractor(const RunParameters& parameters, const OrbitOptions& options,
                                  std::int64_t skipPeriods, std::int64_t periods, double periodTolerance)
{
    SectionOptions section;
    section.phase = options.phase;
    section.skipPeriods = skipPeriods;
    section.periods = periods;
    section.control = options.control;
    std::vector<SectionPoint> points;
    RunSectionStudy(
        parameters, section, options.integrator, MakePendulumState(parameters),
        [&points](const SectionPoint& point) { points.push_back(point); }, [](std::int64_t) {});
    AttractorGuess guess;
    if (points.empty())
        return guess;
    // The last point has had the longest time to settle, which makes it the best start for Newton.
    guess.point = {points.back().theta, points.back().omega};
    // The period stays 0 when the points show no repetition, as on a chaotic attractor, while the
    // point is still filled in.
    guess.period = DetectPeriod(points, kMaxDetectedPeriod, periodTolerance);
    return guess;
}

}  // namespace pendulum
