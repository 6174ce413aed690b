#pragma once

// The study commands' runs on any of the integrators: the Poincare section
// (which a sweep runs once per value) and the Lyapunov exponents. "exact"
// goes to the core's own stepper; the others to Boost.Odeint. Points and
// estimates arrive once per drive period, so plain std::function callbacks
// cost nothing measurable.

#include <cstdint>
#include <functional>

#include "sim/lyapunov.h"
#include "sim/pendulum_stepper.h"
#include "sim/poincare_section.h"
#include "sim/run_parameters.h"
#include "study/study_integrator.h"

namespace pendulum {

using SectionPointSink = std::function<void(const SectionPoint&)>;
using CrossingProgress = std::function<void(std::int64_t crossingsDone)>;

// Runs the section from `start` (MakePendulumState for the parameters'
// start; the state another run ended in, to continue it) and returns the
// state to continue from: its phase reduced to within one turn. Errors are
// the run's own (RunError and its kinds).
PendulumState RunSectionStudy(const RunParameters& parameters, const SectionOptions& section,
                              const Integrator& integrator, const PendulumState& start,
                              const SectionPointSink& onPoint, const CrossingProgress& onProgress);

using LyapunovSink = std::function<void(const LyapunovEstimate&)>;

LyapunovEstimate RunLyapunovStudy(const RunParameters& parameters, const LyapunovOptions& options,
                                  const Integrator& integrator, const LyapunovSink& onEstimate);

// What the sum of both exponents must come to: log(1 - dt/q) / dt for the
// exact step's map, -1/q for the continuous equations.
double ExpectedExponentSum(const RunParameters& parameters, const Integrator& integrator);

}  // namespace pendulum
