// The correctly rounded sine and cosine against the x87 fsin and fcos on the
// same arguments, timed in one process and interleaved block by block, so
// that the machine's drifting speed weighs on both alike. The ratio counter
// is the figure the goal is stated in: at most 0.6.
//
// Two shapes of use: independent calls over uniform arguments in (-256, 256),
// the range of a run's angles and drive phases (throughput); and a chain in
// which each argument depends on the previous result, as in a step, where
// theta's sine decides the next omega (latency).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/x87_trig.h"
#include "pendulum/sim/sine_cosine.h"
#include "sim/sine_cosine_detail.h"

namespace pendulum {
namespace {

struct CorrectlyRounded {
    static Extended Sin(double x) { return pendulum::Sin(x); }
    static Extended Cos(double x) { return pendulum::Cos(x); }
};

const std::vector<double>& Arguments()
{
    static const std::vector<double> arguments = [] {
        std::mt19937_64 random(20261216);
        std::uniform_real_distribution<double> uniform(-256, 256);
        std::vector<double> values(4096);
        for (double& value : values)
            value = uniform(random);
        return values;
    }();
    return arguments;
}

// Nanoseconds per call of one block: every argument through sin and cos.
template <class Trig>
double IndependentBlock(Extended& sink)
{
    const auto start = std::chrono::steady_clock::now();
    Extended sum = 0;
    for (const double x : Arguments())
        sum += Trig::Sin(x) + Trig::Cos(x);
    const auto end = std::chrono::steady_clock::now();
    sink += sum;
    return std::chrono::duration<double, std::nano>(end - start).count() /
           (2.0 * static_cast<double>(Arguments().size()));
}

// Each argument is the next table entry moved by the previous result's
// size, so no call starts before the one before it has ended.
template <class Trig>
double ChainedBlock(Extended& sink)
{
    const auto start = std::chrono::steady_clock::now();
    Extended previous = 0;
    for (const double x : Arguments()) {
        const double argument = x + static_cast<double>(previous) * 0x1p-20;
        previous = Trig::Sin(argument);
        previous = Trig::Cos(argument + static_cast<double>(previous) * 0x1p-20);
    }
    const auto end = std::chrono::steady_clock::now();
    sink += previous;
    return std::chrono::duration<double, std::nano>(end - start).count() /
           (2.0 * static_cast<double>(Arguments().size()));
}

template <double (*kOurs)(Extended&), double (*kTheirs)(Extended&)>
void Interleaved(benchmark::State& bench)
{
    double ours = 0;
    double theirs = 0;
    Extended sink = 0;
    for (auto _ : bench) {
        ours += kOurs(sink);
        theirs += kTheirs(sink);
    }
    benchmark::DoNotOptimize(sink);
    const auto iterations = static_cast<double>(bench.iterations());
    bench.counters["correctly_rounded_ns"] = ours / iterations;
    bench.counters["x87_ns"] = theirs / iterations;
    bench.counters["ratio"] = ours / theirs;
}

#if !PENDULUM_EXTENDED_IS_SOFTWARE
BENCHMARK(Interleaved<IndependentBlock<CorrectlyRounded>, IndependentBlock<X87Trig>>)->Name("SinCos/independent");
BENCHMARK(Interleaved<ChainedBlock<CorrectlyRounded>, ChainedBlock<X87Trig>>)->Name("SinCos/chained");
#else
// No x87 to compare with: the correctly rounded functions alone.
double Nothing(Extended&) { return 1; }
BENCHMARK(Interleaved<IndependentBlock<CorrectlyRounded>, Nothing>)->Name("SinCos/independent");
BENCHMARK(Interleaved<ChainedBlock<CorrectlyRounded>, Nothing>)->Name("SinCos/chained");
#endif

// The exact path alone, which the fast one hands the rare undecided
// arguments to: its cost times its rate (docs/sine-cosine.md) is what the
// undecided cases add to a call.
void ExactPath(benchmark::State& bench)
{
    Extended sink = 0;
    std::size_t i = 0;
    for (auto _ : bench) {
        sink += detail::ExactSin(Arguments()[i]);
        i = (i + 1) % Arguments().size();
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(ExactPath)->Name("SinCos/exact_path");

}  // namespace
}  // namespace pendulum
