// A bifurcation sweep's runs spread over the cores: the same small sweep with
// one job and with one job per core. The full-size figure (500 amplitude
// values, 200 transient and 200 recorded periods each) is what
//
//     time build/cli/pendulum-plot sweep --drive-frequency 0.6666666666666667
//         --sweep force-amplitude=1.0:1.499:0.001 --skip-periods 200 --periods 200 --jobs N
//
// takes.
#include <benchmark/benchmark.h>

#include <thread>

#include "sim/parameter_sweep.h"
#include "sim/poincare_section.h"

namespace pendulum {
namespace {

void BM_SweepSections(benchmark::State& state)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[2] = "0.6666666666666667";
    const RunParameters parameters = ReadRunParameters(texts);
    const SweepRange range = ParseSweepRange("1.35:1.5:0.02", ".");
    SectionOptions section;
    section.skipPeriods = 10;
    section.periods = 10;
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::int64_t points = 0;
        RunOrdered(
            IndexRange{0, range.count}, jobs,
            [&](std::int64_t index) {
                RunParameters swept = parameters;
                swept.forceAmplitude = SweepValue(range, index);
                std::int64_t count = 0;
                RunPoincareSection(
                    swept, section, [&](const SectionPoint&) { ++count; }, [](std::int64_t) {});
                return count;
            },
            [&](std::int64_t, std::int64_t count) { points += count; });
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_SweepSections)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(2u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pendulum
