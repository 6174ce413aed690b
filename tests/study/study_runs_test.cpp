// The study integrators below the tool: continuation is the same trajectory,
// the tabulated drive is the computed one, periods are detected as defined.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pendulum/study/lyapunov.h"
#include "pendulum/study/period_detection.h"
#include "pendulum/study/section.h"

namespace pendulum {
namespace {

RunParameters Classic(double amplitude)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[2] = "0.6666666666666667";
    RunParameters parameters = ReadRunParameters(texts);
    parameters.forceAmplitude = amplitude;
    return parameters;
}

std::vector<SectionPoint> Section(const RunParameters& parameters, const Integrator& integrator, std::int64_t periods,
                                  PendulumState& state, double phase = 0)
{
    SectionOptions options;
    options.skipPeriods = 0;
    options.periods = periods;
    options.phase = phase;
    std::vector<SectionPoint> points;
    state = RunSectionStudy(
        parameters, options, integrator, state, [&](const SectionPoint& point) { points.push_back(point); },
        [](std::int64_t) {});
    return points;
}

Integrator Of(std::string_view name) { return IntegratorNamed(name).value(); }

// Twenty periods in one run, or ten and then ten more from where the first
// ten ended: the same points, for every integrator, at a section phase
// other than 0 and with the drive turning either way. The adaptive one
// restarts its step-size control, so its steps differ within the tolerance.
TEST(StudyRunsTest, ContinuingARunFollowsTheSameTrajectory)
{
    const struct {
        std::string_view kind;
        double tolerance;
    } cases[] = {{"exact", 1e-9}, {"rk4", 1e-9}, {"adaptive", 1e-6}};
    for (const auto [kind, tolerance] : cases) {
        for (const double frequency : {0.6666666666666667, -0.6666666666666667}) {
            RunParameters parameters = Classic(1.35);
            parameters.driveFrequency = frequency;
            const Integrator integrator = Of(kind);
            PendulumState whole = MakePendulumState(parameters);
            const std::vector<SectionPoint> once = Section(parameters, integrator, 20, whole, 1.0);
            PendulumState split = MakePendulumState(parameters);
            Section(parameters, integrator, 10, split, 1.0);
            const std::vector<SectionPoint> rest = Section(parameters, integrator, 10, split, 1.0);
            ASSERT_EQ(rest.size(), 10u);
            for (std::size_t i = 0; i < rest.size(); ++i) {
                EXPECT_NEAR(rest[i].theta, once[i + 10].theta, tolerance) << kind << " " << frequency;
                EXPECT_NEAR(rest[i].omega, once[i + 10].omega, tolerance) << kind << " " << frequency;
            }
        }
    }
}

// rk4 reads the drive's cosines from a table built for the section's phase;
// the adaptive integrator computes them. On a periodic attractor both land
// on the same points within rk4's own error.
TEST(StudyRunsTest, Rk4AndAdaptiveAgreeOnAPeriodicAttractor)
{
    const RunParameters parameters = Classic(1.45);
    PendulumState rk4Start = MakePendulumState(parameters);
    PendulumState adaptiveStart = MakePendulumState(parameters);
    Integrator fine = Of("rk4");
    fine.stepsPerPeriod = 800;
    const auto rk4 = Section(parameters, fine, 300, rk4Start, 2.5);
    const auto adaptive = Section(parameters, Of("adaptive"), 300, adaptiveStart, 2.5);
    for (std::size_t i = 290; i < 300; ++i) {
        EXPECT_NEAR(rk4[i].theta, adaptive[i].theta, 1e-8);
        EXPECT_NEAR(rk4[i].omega, adaptive[i].omega, 1e-8);
    }
}

TEST(StudyRunsTest, RunsThatCannotBeIntegratedFailAsTheStepperDoes)
{
    RunParameters parameters = Classic(1.5);
    parameters.qualityFactor = 0;
    PendulumState state = MakePendulumState(parameters);
    EXPECT_THROW(Section(parameters, Of("rk4"), 2, state), EZeroDivide);
    // A drive beyond the doubles leaves them at once: the overflow error,
    // never a NaN in a point.
    parameters = Classic(1e308);
    state = MakePendulumState(parameters);
    EXPECT_THROW(Section(parameters, Of("rk4"), 5, state), EMathError);
}

std::vector<SectionPoint> Cycle(std::initializer_list<double> omegas, int repeats)
{
    std::vector<SectionPoint> points;
    for (int r = 0; r < repeats; ++r)
        for (const double omega : omegas)
            points.push_back(SectionPoint{0, 3.14159, omega});
    return points;
}

TEST(PeriodDetectionTest, TheSmallestRepeatSeenTwice)
{
    EXPECT_EQ(DetectPeriod(Cycle({1}, 4), 64, 1e-6), 1);
    EXPECT_EQ(DetectPeriod(Cycle({1, 2}, 4), 64, 1e-6), 2);
    EXPECT_EQ(DetectPeriod(Cycle({1, 2, 1, 3}, 3), 64, 1e-6), 4);  // not 2: 2 and 3 differ
    EXPECT_EQ(DetectPeriod(Cycle({1, 2, 3}, 1), 64, 1e-6), 0);     // not seen twice
    EXPECT_EQ(DetectPeriod(Cycle({1, 2, 3}, 4), 2, 1e-6), 0);      // beyond the bound
    // theta compares on the circle: pi and -pi are one angle.
    std::vector<SectionPoint> wrapped = {{0, 3.1415926, 1}, {0, -3.1415926, 1}, {0, 3.1415926, 1}};
    EXPECT_EQ(DetectPeriod(wrapped, 64, 1e-6), 1);
}

}  // namespace
}  // namespace pendulum
