// The study commands' speed on each integrator: a section of 200 + 200 drive
// periods, and the bifurcation diagram of docs/pendulum-plot.md (500
// amplitudes, 200 + 200 periods each) as `pendulum-plot sweep` runs it, on
// one thread and on every core; and the first five doublings of the running
// orbit's cascade located by continuation, as `pendulum-plot branch
// --cascade` locates them (docs/periodic-orbits.md), on one thread.
#include <benchmark/benchmark.h>

#include "bench/classic_pendulum.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/usable_cores.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "pendulum/study/sweep.h"

namespace pendulum {
namespace {

Integrator Chosen(std::string_view name) { return IntegratorNamed(name).value(); }

std::int64_t Section(const RunParameters& parameters, const Integrator& integrator)
{
    SectionOptions section;
    section.skipPeriods = 200;
    section.periods = 200;
    std::int64_t points = 0;
    RunSectionStudy(
        parameters, section, integrator, MakePendulumState(parameters), [&](const SectionPoint&) { ++points; },
        [](std::int64_t) {});
    return points;
}

void BM_Section(benchmark::State& state, std::string_view integrator)
{
    const RunParameters parameters = ClassicPendulum(1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(Section(parameters, Chosen(integrator)));
    state.counters["per_period"] =
        benchmark::Counter(400, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Section, rk4, "rk4")->Name("Section200+200/rk4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Section, adaptive, "adaptive")->Name("Section200+200/adaptive")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Section, exact, "exact")
    ->Name("Section200+200/exact")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// As `pendulum-plot sweep` runs it: values side by side in vector
// registers, batches of them on `jobs` threads (the argument; 0: every
// core). bench/odeint_bifurcation is the same job plainly on Boost.Odeint.
void BM_BifurcationDiagram(benchmark::State& state)
{
    SweepRequest request;
    request.parameters = ClassicPendulum(1.0);
    request.field = *FieldNamed("force-amplitude");
    request.range = ParseSweepRange("1.0:1.499:0.001", ".");
    request.section.skipPeriods = 200;
    request.section.periods = 200;
    request.jobs = state.range(0) == 0 ? UsableCores() : static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::int64_t points = 0;
        RunSweep(request, [&](SweepValueResult&& value) { points += static_cast<std::int64_t>(value.points.size()); });
        benchmark::DoNotOptimize(points);
    }
    state.counters["values"] = static_cast<double>(request.range.count);
    state.counters["jobs"] = request.jobs;
}
BENCHMARK(BM_BifurcationDiagram)
    ->Name("BifurcationDiagram500/rk4")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// From the running orbit at A = 1.35 up through the cascade, until its fifth
// doubling is located (rk4, 200 steps a period). Its CPU time is the goal's
// figure: at most 2 s.
struct FifthDoubling {};

void BM_CascadeFiveDoublings(benchmark::State& state)
{
    const RunParameters parameters = ClassicPendulum(1.35);
    ContinuationOptions options;
    options.orbit.integrator = Chosen("rk4");
    options.field = *FieldNamed("force-amplitude");
    options.low = 1.3;
    options.high = 1.48;
    options.cascade = true;
    options.maxPeriod = 32;
    double fifth = 0;
    for (auto _ : state) {
        const PeriodicOrbit start = FindPeriodicOrbit(parameters, options.orbit, 1, {-0.05, 0.76});
        int doublings = 0;
        try {
            FollowBranch(parameters, options, start, [&](const BranchPoint& point) {
                if (point.kind == BranchPointKind::kPeriodDoubling && ++doublings == 5) {
                    fifth = point.parameter;
                    throw FifthDoubling{};
                }
            });
        } catch (const FifthDoubling&) {
        }
    }
    state.counters["fifth_doubling"] = fifth;
}
BENCHMARK(BM_CascadeFiveDoublings)->Name("CascadeFiveDoublings/rk4")->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pendulum
