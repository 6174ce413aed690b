#pragma once

// Both Lyapunov exponents of the driven pendulum on any integrator, averaged
// over drive periods.

#include <cstdint>
#include <functional>

#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"
#include "pendulum/study/study_control.h"

namespace pendulum {

struct LyapunovOptions {
    std::int64_t skipPeriods = 100;       // transient before the tangent vectors start
    std::int64_t periods = 1000;          // drive periods averaged over
    std::int32_t renormalizeEvery = 100;  // steps between Gram-Schmidt renormalisations
    StudyControl* control = nullptr;      // to stop it and hear from it; none: it runs to its end
};

struct LyapunovEstimate {
    std::int64_t period = 0;  // periods averaged so far
    double time = 0;          // time averaged over so far
    double largest = 0;       // per unit of time
    double sum = 0;           // of both exponents, per unit of time
};

using LyapunovSink = std::function<void(const LyapunovEstimate&)>;

LyapunovEstimate RunLyapunovStudy(const RunParameters& parameters, const LyapunovOptions& options,
                                  const Integrator& integrator, const LyapunovSink& onEstimate);

// What the sum of both exponents must come to: log(1 - dt/q) / dt for the
// exact step's map, -1/q for the continuous equations.
double ExpectedExponentSum(const RunParameters& parameters, const Integrator& integrator);

}  // namespace pendulum
