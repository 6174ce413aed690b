// The study commands' speed on each integrator: a section of 200 + 200 drive
// periods, and the README's bifurcation diagram (500 amplitudes, 200 + 200
// periods each) spread over the cores as `pendulum-plot sweep` does it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "bench/classic_pendulum.h"
#include "pendulum/study/lyapunov.h"
#include "pendulum/study/section.h"
#include "pendulum/study/sweep.h"

namespace pendulum {
namespace {

Integrator Chosen(IntegratorKind kind)
{
    Integrator integrator;
    integrator.kind = kind;
    return integrator;
}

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

template <IntegratorKind kKind>
void BM_Section(benchmark::State& state)
{
    const RunParameters parameters = ClassicPendulum(1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(Section(parameters, Chosen(kKind)));
    state.counters["per_period"] =
        benchmark::Counter(400, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Section<IntegratorKind::Rk4>)->Name("Section200+200/rk4")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Section<IntegratorKind::Adaptive>)->Name("Section200+200/adaptive")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Section<IntegratorKind::Exact>)
    ->Name("Section200+200/exact")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_BifurcationDiagram(benchmark::State& state)
{
    const SweepRange range = ParseSweepRange("1.0:1.499:0.001", ".");
    const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (auto _ : state) {
        std::int64_t points = 0;
        RunOrdered(
            IndexRange{0, range.count}, jobs,
            [&](std::int64_t index) { return Section(ClassicPendulum(SweepValue(range, index)), Integrator{}); },
            [&](std::int64_t, std::int64_t count) { points += count; });
        benchmark::DoNotOptimize(points);
    }
    state.counters["values"] = static_cast<double>(range.count);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_BifurcationDiagram)
    ->Name("BifurcationDiagram500/rk4")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace pendulum
