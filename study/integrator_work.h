#pragma once

// What an integrator does, for its row of the table (integrators.cpp): a
// section, many sections side by side where it can, the Lyapunov exponents,
// and what their sum must come to. Each integrator's work lives beside its
// stepper (exact_integrator.cpp, rk4_integrator.cpp, adaptive_integrator.cpp);
// what they share is declared here and defined in study_runs.cpp.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "driven_pendulum_system.h"
#include "pendulum/sim/run_errors.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "pendulum/study/study_control.h"
#include "section_batch.h"

namespace pendulum {

// The section map from a state over some drive periods: where it ends
// (theta as integrated, not wrapped), its Jacobian by the start, by rows,
// its derivative by one parameter, and the Jacobian's determinant, worked
// out so that it keeps its digits however small.
struct MapImage {
    PhaseState x{};
    std::array<double, 4> jacobian{};
    PhaseState parameterDerivative{};
    double determinant = 1;
};

struct IntegratorWork {
    // Its description with its setting: "rk4, 200 steps per period".
    std::string (*describe)(const Integrator& integrator);
    // A section from a state (RunSectionStudy).
    PendulumState (*runSection)(const RunParameters& parameters, const SectionOptions& section,
                                const Integrator& integrator, const PendulumState& start,
                                const SectionPointSink& onPoint, const CrossingProgress& onProgress);
    // Many sections side by side, for an integrator that does that better
    // than one after the other; none: one after the other.
    std::vector<SectionRunEnd> (*runSections)(std::span<const SectionRun> runs, const SectionOptions& section,
                                              const Integrator& integrator,
                                              const std::function<void(std::size_t, const SectionPoint&)>& onPoint,
                                              const CrossingProgress& onCrossing);
    LyapunovEstimate (*runLyapunov)(const RunParameters& parameters, const LyapunovOptions& options,
                                    const Integrator& integrator, const LyapunovSink& onEstimate);
    // What the sum of both exponents must come to (ExpectedExponentSum).
    double (*exponentSum)(const RunParameters& parameters);
    // The section map over some drive periods with its derivatives, for
    // periodic orbits; none where the map is not smooth in the state and the
    // parameters (a step that does not divide the period, or one an error
    // estimate chooses), since Newton and continuation need it smooth.
    MapImage (*sectionMap)(const RunParameters& parameters, double phase, const Integrator& integrator,
                           const PhaseState& start, std::int64_t periods, MapParameter parameter,
                           StudyControl* control);
};

// What the integrators share.

// A run that cannot take drive periods: no drive, or no damping to divide by.
void CheckIntegrable(const RunParameters& parameters, const char* why);

// A state that left the doubles is the run's overflow, as in the stepper.
template <class State>
void CheckFinite(const State& x)
{
    for (const double value : x)
        if (!std::isfinite(value))
            ThrowOverflow();
}

double Period(double driveFrequency);
// The time from a start at phase phase0 to the n-th section crossing.
double CrossingTime(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0);
// The phase of a crossing, reduced to within a turn, for the next start.
double ReducedPhase(const SectionOptions& section, double driveFrequency, std::int64_t n, double phase0);
PendulumState EndState(const PhaseState& x, double phase);
// A crossing's point past the transient, and the progress.
void EmitCrossing(const SectionOptions& section, std::int64_t crossing, const PhaseState& x,
                  const SectionPointSink& onPoint, const CrossingProgress& onProgress);

// The exponents of the continuous equations from a step over one drive
// period of the state and its tangents.
using PeriodStep = std::function<void(TangentState&, std::int64_t period)>;
LyapunovEstimate ContinuousLyapunov(const RunParameters& parameters, const LyapunovOptions& options, double period,
                                    const PeriodStep& integratePeriod, const LyapunovSink& onEstimate);
// -1/q: the continuous equations' sum of exponents.
double ContinuousExponentSum(const RunParameters& parameters);

// The RunError that raise throws, caught.
std::exception_ptr Caught(void (*raise)());

}  // namespace pendulum
