// What the window binding costs on top of the bare sampling loop: a default
// run through RunSimulation on the headless window, against the same steps
// with an observer that does nothing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "bench/core_run.h"
#include "pendulum/cli/headless_window.h"
#include "pendulum/run/run_simulation.h"

namespace pendulum {
namespace {

void BM_BareSamplingLoop(benchmark::State& state)
{
    CoreRun run;
    for (auto _ : state) {
        run.Perform();
        benchmark::DoNotOptimize(run.sampled);
    }
}
BENCHMARK(BM_BareSamplingLoop)->Unit(benchmark::kMillisecond);

void BM_HeadlessDefaultRun(benchmark::State& state)
{
    for (auto _ : state) {
        HeadlessWindow window(DefaultFieldTexts(), ".");
        RunRecord record;
        RunSimulation(window, &record, HeadlessWindow::RunOptionsFor());
        benchmark::DoNotOptimize(record.sampledCount);
    }
}
BENCHMARK(BM_HeadlessDefaultRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
