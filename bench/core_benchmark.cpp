// Time per step of the default run: the full sampling loop with reports
// against bare loops of the same stepper arithmetic with different sine and
// cosine routines, all of which reach the same exact final state on this run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/core_run.h"
#include "bench/x87_trig.h"

namespace pendulum {
namespace {

constexpr double kFinalTheta = 21.574406764623994;
constexpr double kFinalOmega = 0.82001760053593931;

void CheckFinalState(benchmark::State& bench, const PendulumState& state)
{
    if (state.theta != kFinalTheta || state.omega != kFinalOmega)
        bench.SkipWithError("final state differs from the reference run");
}

void SetStepCounters(benchmark::State& bench, std::int64_t stepsPerRun)
{
    // Seconds per step, shown with an SI prefix ("95n" is 95 ns).
    bench.counters["per_step"] = benchmark::Counter(
        static_cast<double>(stepsPerRun), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <DriveSource kSource>
void BM_FullLoopWithReports(benchmark::State& bench)
{
    CoreRun run;
    for (auto _ : bench) {
        run.Perform(kSource);
        benchmark::DoNotOptimize(run.sampled);
    }
    CheckFinalState(bench, run.state);
    SetStepCounters(bench, run.parameters.stepCount + 1LL);
}
// As runs go: the drive cosines ahead on the second core; and all on one.
BENCHMARK(BM_FullLoopWithReports<DriveSource::kAuto>)
    ->Name("FullLoopWithReports/drive_ahead")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoopWithReports<DriveSource::kSameThread>)
    ->Name("FullLoopWithReports/one_thread")
    ->Unit(benchmark::kMillisecond);

// The stepper alone on the same loop, with the sine and cosine routines as
// policy.
template <class Trig>
void BareLoop(benchmark::State& bench)
{
    const RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    const StepFactors factors = MakeStepFactors(parameters);
    PendulumState state;
    for (auto _ : bench) {
        state = MakePendulumState(parameters);
        IntegrateSteps(
            state, parameters.stepCount + std::int64_t{1},
            [&factors](PendulumState& current) { StepPendulum<Trig>(current, factors); },
            [](std::int64_t, const PendulumState&) {});
        benchmark::DoNotOptimize(state);
    }
    CheckFinalState(bench, state);
    SetStepCounters(bench, parameters.stepCount + 1LL);
}

#if !PENDULUM_EXTENDED_IS_SOFTWARE
// The hardware's own routines, for comparison; they need long double to be
// the x87 format.
struct GlibcTrig {
    static Extended Sin(double x) { return std::sin(static_cast<Extended>(x)); }
    static Extended Cos(double x) { return std::cos(static_cast<Extended>(x)); }
};

// The instruction the run used before its sine and cosine were correctly
// rounded: fsincos for either, keeping the one it needs.
struct X87SinCosTrig {
    static Extended SinCos(double x, bool wantSine)
    {
        Extended cosine;
        Extended sine;
        asm("fsincos" : "=t"(cosine), "=u"(sine) : "0"(static_cast<Extended>(x)));
        return wantSine ? sine : cosine;
    }
    static Extended Sin(double x) { return SinCos(x, true); }
    static Extended Cos(double x) { return SinCos(x, false); }
};

BENCHMARK(BareLoop<GlibcTrig>)->Name("BareLoop/glibc_sinl_cosl")->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop<X87Trig>)->Name("BareLoop/x87_fsin_fcos")->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop<X87SinCosTrig>)->Name("BareLoop/x87_fsincos")->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BareLoop<CorrectlyRoundedTrig>)->Name("BareLoop/correctly_rounded")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pendulum
