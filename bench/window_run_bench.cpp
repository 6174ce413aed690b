// A click on "Run" with the default texts in the real window, beside the
// core-only run of the same steps. Run it under the offscreen platform (the
// default here) or on a display (for instance under Xvfb: xvfb-run -a
// build/bench/window_run_bench) to see what putting pixels on a screen costs.
// The unpaced variant brings the screen up to date at every sampled step.
#include <benchmark/benchmark.h>

#include <QPushButton>
#include <QTest>

#include "bench/core_run.h"
#include "pendulum/ui/application.h"
#include "pendulum/ui/tform1.h"

namespace pendulum {
namespace {

void BM_CoreOnlyRun(benchmark::State& state)
{
    CoreRun run;
    for (auto _ : state) {
        run.Perform();
        benchmark::DoNotOptimize(run.sampled);
    }
}
BENCHMARK(BM_CoreOnlyRun)->Unit(benchmark::kMillisecond)->MinTime(2);

void WindowRun(benchmark::State& state, int frameMilliseconds)
{
    TForm1 form;
    form.SetFrameInterval(frameMilliseconds);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        state.SkipWithError("the window was not shown");
    auto* run = form.findChild<QPushButton*>(QStringLiteral("Button3"));
    auto* clear = form.findChild<QPushButton*>(QStringLiteral("Button5"));
    for (auto _ : state) {
        run->click();
        state.PauseTiming();
        clear->click();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_WindowRunPaced(benchmark::State& state) { WindowRun(state, TForm1::kFrameMilliseconds); }
BENCHMARK(BM_WindowRunPaced)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_WindowRunUnpaced(benchmark::State& state) { WindowRun(state, 0); }
BENCHMARK(BM_WindowRunUnpaced)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    pendulum::Application application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
