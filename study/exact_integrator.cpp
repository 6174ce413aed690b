// "exact": the window's own 80-bit semi-implicit Euler step (dt = 1e-4) as a
// study integrator, bit for bit the same on every machine, first order.
#include "exact_lyapunov.h"
#include "exact_section.h"
#include "integrator_work.h"

namespace pendulum {
namespace {

std::string Describe(const Integrator&) { return "exact, 80-bit Euler step 0.0001"; }

PendulumState Section(const RunParameters& parameters, const SectionOptions& section, const Integrator&,
                      const PendulumState& start, const SectionPointSink& onPoint, const CrossingProgress& onProgress)
{
    PendulumState state = start;
    RunPoincareSection(parameters, section, state, onPoint, onProgress);
    return WithPhaseReduced(state);
}

LyapunovEstimate Lyapunov(const RunParameters& parameters, const LyapunovOptions& options, const Integrator&,
                          const LyapunovSink& onEstimate)
{
    return RunLyapunov(parameters, options, onEstimate);
}

double ExponentSum(const RunParameters& parameters) { return ClosedFormExponentSum(parameters.qualityFactor); }

}  // namespace

extern const IntegratorWork kExactWork{Describe, Section, nullptr, Lyapunov, ExponentSum, nullptr};

}  // namespace pendulum
