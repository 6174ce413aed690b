// The explorer's speed, pass by pass on every core: the first coarse diagram
// (what appears on opening), a zoom's first picture (the same level over a
// narrow range, where the transients are long), and the 500-value refinement.
// Wall time: the passes spread over the cores, and the user waits for all.
#include <benchmark/benchmark.h>

#include "pendulum/app/explorer_model.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/usable_cores.h"

namespace pendulum {
namespace {

ExplorerModel Opened()
{
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    parameters.driveFrequency = 2.0 / 3;
    return ExplorerModel::Diagram(parameters, *FieldNamed("force-amplitude"), ExplorerAxis::kOmega, {0.9, 1.6, -3, 3});
}

void Pass(benchmark::State& state, ExplorerModel model, int level)
{
    for (int shown = 0; shown < level; ++shown)
        model.Accept(*model.NextPass(), {});
    const ExplorerPass pass = *model.NextPass();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeExplorerPass(pass, model.Axis(), UsableCores(), nullptr));
    state.counters["values"] = static_cast<double>(pass.count);
    state.counters["periods"] = static_cast<double>(pass.skipPeriods + pass.periods);
}

void FirstDiagram(benchmark::State& state) { Pass(state, Opened(), 0); }

void ZoomFirstPicture(benchmark::State& state)
{
    ExplorerModel model = Opened();
    // Into the cascade before chaos: 1.47 to 1.48, a seventieth of the range.
    const double width = 800;
    const double height = 500;
    const auto px = [&](double x) {
        return ExplorerModel::kLeft + (x - 0.9) / 0.7 * (width - ExplorerModel::kLeft - ExplorerModel::kRight);
    };
    model.ZoomTo({px(1.47), 100}, {px(1.48), 300}, width, height);
    Pass(state, model, 0);
}

void Refinement500(benchmark::State& state) { Pass(state, Opened(), 2); }

}  // namespace

BENCHMARK(FirstDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZoomFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Refinement500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace pendulum
