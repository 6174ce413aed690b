// The study commands' speed on each integrator: a section of 200 + 200 drive
// periods, and the bifurcation diagram of docs/pendulum-plot.md (500
// amplitudes, 200 + 200 periods each) as `pendulum-plot sweep` runs it, on
// one thread and on every core.
#include <benchmark/benchmark.h>

#include "bench/classic_pendulum.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/usable_cores.h"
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

}  // namespace
}  // namespace pendulum
