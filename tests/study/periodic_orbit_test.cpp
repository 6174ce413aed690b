#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "pendulum/sim/run_fields.h"
#include "pendulum/study/continuation.h"
#include "pendulum/study/periodic_orbit.h"
#include "pendulum/study/unstable_orbits.h"

namespace pendulum {
namespace {

RunParameters At(double amplitude)
{
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts(), ".");
    parameters.forceAmplitude = amplitude;
    return parameters;
}

TEST(PeriodicOrbitTest, Explore)
{
    OrbitOptions options;
    for (double a : {1.35, 1.43, 1.46}) {
        const RunParameters p = At(a);
        const AttractorGuess guess = GuessFromAttractor(p, options, 100, 64, 1e-3);
        std::printf("A=%g guess %g %g period %d\n", a, guess.point.theta, guess.point.omega, guess.period);
        for (int k : {1, 2, 4}) {
            try {
                const PeriodicOrbit o = FindPeriodicOrbit(p, options, k, guess.point);
                std::printf("  k=%d m=%lld it=%d res=%g mu=(%g%+gi, %g%+gi) prod=%.12g cont=%.12g %s\n", k,
                            (long long)o.turns, o.iterations, o.residual, o.multipliers[0].real(),
                            o.multipliers[0].imag(), o.multipliers[1].real(), o.multipliers[1].imag(),
                            o.MultiplierProduct(), ContinuousMultiplierProduct(p, k), StabilityWords(o.stability));
            } catch (const RunError& e) {
                std::printf("  k=%d: %s\n", k, e.Message().c_str());
            }
        }
    }
}

TEST(PeriodicOrbitTest, ExploreCascade)
{
    for (int n : {200, 800}) {
        ContinuationOptions options;
        options.orbit.integrator.stepsPerPeriod = n;
        options.field = 5;  // force amplitude
        options.low = 1.3;
        options.high = 1.48;
        options.cascade = true;
        options.maxPeriod = 64;
        const RunParameters p = At(1.35);
        const PeriodicOrbit start = FindPeriodicOrbit(p, options.orbit, 1, {-0.048, 0.76});
        const auto t0 = std::chrono::steady_clock::now();
        std::int64_t count = 0;
        const ContinuationSummary summary = FollowBranch(p, options, start, [&](const BranchPoint& point) {
            ++count;
            if (point.kind != BranchPointKind::kRegular)
                std::printf("  branch %d period %d %s at %.15g mu=(%.3g, %.3g) prod/cont-1=%.3g  t=%.3f\n",
                            point.branch, point.orbit.period, BranchPointWords(point.kind), point.parameter,
                            point.orbit.multipliers[0].real(), point.orbit.multipliers[1].real(),
                            point.orbit.MultiplierProduct() /
                                    ContinuousMultiplierProduct(At(point.parameter), point.orbit.period) -
                                1,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        });
        std::printf("n=%d points %lld\n", n, (long long)summary.points);
        for (const BranchInfo& b : summary.branches)
            std::printf("  branch %d parent %d period %d from %.10g: %s at %.10g (%lld points)\n", b.branch, b.parent,
                        b.period, b.startParameter, b.end.c_str(), b.endParameter, (long long)b.points);
    }
}

TEST(PeriodicOrbitTest, ExploreFold)
{
    ContinuationOptions options;
    options.field = 5;
    options.low = 0.5;
    options.high = 1.6;
    options.upward = false;
    const RunParameters p = At(1.35);
    const PeriodicOrbit start = FindPeriodicOrbit(p, options.orbit, 1, {-0.048, 0.76});
    const ContinuationSummary summary = FollowBranch(p, options, start, [&](const BranchPoint& point) {
        if (point.kind != BranchPointKind::kRegular || point.index % 10 == 0)
            std::printf("  %lld period %d %s at %.15g theta %.4f omega %.4f mu=(%.3g%+.3gi, %.3g) %s\n",
                        (long long)point.index, point.orbit.period, BranchPointWords(point.kind), point.parameter,
                        point.orbit.points[0].theta, point.orbit.points[0].omega, point.orbit.multipliers[0].real(),
                        point.orbit.multipliers[0].imag(), point.orbit.multipliers[1].real(),
                        StabilityWords(point.orbit.stability));
    });
    for (const BranchInfo& b : summary.branches)
        std::printf("  branch %d period %d from %.10g: %s at %.10g (%lld points)\n", b.branch, b.period,
                    b.startParameter, b.end.c_str(), b.endParameter, (long long)b.points);
}

TEST(PeriodicOrbitTest, ExploreCurve)
{
    ContinuationOptions options;
    options.field = 5;
    options.low = 1.3;
    options.high = 1.48;
    const RunParameters p = At(1.35);
    const PeriodicOrbit start = FindPeriodicOrbit(p, options.orbit, 1, {-0.048, 0.76});
    std::optional<BranchPoint> doubling;
    FollowBranch(p, options, start, [&](const BranchPoint& point) {
        if (point.kind == BranchPointKind::kPeriodDoubling && !doubling)
            doubling = point;
    });
    ASSERT_TRUE(doubling);
    CurveOptions curve;
    curve.xField = 5;
    curve.yField = 2;
    curve.xLow = 0.8;
    curve.xHigh = 2;
    curve.yLow = 0.4;
    curve.yHigh = 0.9;
    RunParameters q = At(doubling->parameter);
    const auto t0 = std::chrono::steady_clock::now();
    const CurveSummary summary = FollowSpecialCurve(q, curve, doubling->orbit, [&](const CurvePoint& point) {
        if (point.index % 10 == 0)
            std::printf("  side %d %lld: A %.10g f %.10g mu %.3g\n", point.side, (long long)point.index, point.x,
                        point.y, point.orbit.multipliers[0].real());
    });
    std::printf("%lld points, %s / %s, %.2f s\n", (long long)summary.points, summary.ends[0].c_str(),
                summary.ends[1].c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

TEST(PeriodicOrbitTest, ExploreUpos)
{
    UnstableOrbitOptions options;
    const RunParameters p = At(1.5);
    const auto t0 = std::chrono::steady_clock::now();
    const UnstableOrbitSearch search = FindUnstableOrbits(p, options, [](std::int64_t, std::int64_t) {});
    std::printf("%zu orbits from %lld seeds, %.2f s\n", search.orbits.size(), (long long)search.seeds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    for (const PeriodicOrbit& o : search.orbits)
        std::printf("  period %d turns %lld (%.4f, %.4f) mu %.4g, %.3g %s res %.2g\n", o.period, (long long)o.turns,
                    o.points[0].theta, o.points[0].omega, o.multipliers[0].real(), o.multipliers[1].real(),
                    StabilityWords(o.stability), o.residual);
}

}  // namespace
}  // namespace pendulum
