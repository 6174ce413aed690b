// The Runge-Kutta lanes on every instruction set this processor has, each
// forced in turn: every lane's bits are those of Boost.Odeint's runge_kutta4
// on the scalar system, whatever the width, the target or the neighbours, and
// a batch of sections gives each run the bits it has alone.
#include <boost/numeric/odeint.hpp>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <hwy/targets.h>
#include <string>
#include <vector>

#include "pendulum/sim/run_errors.h"
#include "pendulum/study/section.h"
#include "study/driven_pendulum_system.h"
#include "study/rk4_ensemble.h"
#include "study/section_batch.h"

namespace pendulum {
namespace {

namespace odeint = boost::numeric::odeint;

constexpr int kStepsPerPeriod = 60;
constexpr std::size_t kHalfSteps = std::size_t{2} * kStepsPerPeriod;
constexpr int kPeriods = 5;

// Runs body once with each available target forced, and once more with the
// processor's own choice back.
template <class Body>
void OnEveryTarget(const Body& body)
{
    const std::vector<std::int64_t> targets = AvailableVectorTargets();
    ASSERT_FALSE(targets.empty());
    for (const std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(ChosenVectorTargetName());
        ASSERT_EQ(std::string(ChosenVectorTargetName()), hwy::TargetName(target));
        body();
    }
    hwy::SetSupportedTargetsForTest(0);
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

struct LaneStart {
    double theta;
    double omega;
    double q;
    double amplitude;
    double frequency;
    double phase0;
    int approachSteps;
};

// Eight lanes, a multiple of every width: a running pendulum, a lane whose
// angle needs the large-angle reduction, a drive turning backwards, and
// approaches of different lengths side by side.
const LaneStart kLanes[] = {
    {1, 1, 2, 1.5, 2.0 / 3, 0, 60},     {-2, 0.5, 2, 1.15, 2.0 / 3, 0.3, 17}, {3e6, 2, 4, 1.2, 0.5, 1, 5},
    {0.1, 0, 1.5, 0.9, -0.7, 2, 60},    {1, -3, 2, 1.47, 2.0 / 3, 5, 1},      {-3.1, 2.5, 3, 2, 1.1, 0, 33},
    {0.5, 0.5, 0.5, 0.2, 0.4, 0.1, 59}, {2.9, -0.1, 2, 1.35, -2.0 / 3, 4, 2},
};

struct Reference {
    std::vector<double> theta;  // after the approach, then after each period
    std::vector<double> omega;
};

// The scalar path: Boost's stepper on the study's system, the drive computed
// on the approach and tabulated from the section on.
Reference ScalarLane(const LaneStart& start, double step, double approachStep, const DriveTable& table)
{
    odeint::runge_kutta4<PhaseState> stepper;
    PhaseState x{start.theta, start.omega};
    Reference reference;
    const DrivenPendulum<ComputedDrive> approach{{1 / start.q, start.amplitude, {start.phase0, start.frequency}}};
    odeint::integrate_n_steps(stepper, approach, x, 0.0, approachStep, static_cast<std::size_t>(start.approachSteps));
    reference.theta.push_back(x[0]);
    reference.omega.push_back(x[1]);
    const DrivenPendulum<TabulatedDrive> onward{{1 / start.q, start.amplitude, TabulatedDrive(table, step)}};
    for (int period = 0; period < kPeriods; ++period) {
        odeint::integrate_n_steps(stepper, onward, x, 0.0, step, static_cast<std::size_t>(kStepsPerPeriod));
        reference.theta.push_back(x[0]);
        reference.omega.push_back(x[1]);
    }
    return reference;
}

// The cosines' window of the steps first..end-1 of a period, from the lanes'
// tables.
void FillWindow(Rk4Lanes& lanes, const std::vector<DriveTable>& tables, std::size_t first, std::size_t end)
{
    lanes.windowFirstStep = first;
    lanes.cosines.assign((2 * (end - first) + 1) * lanes.count, 0);
    for (std::size_t k = 0; k <= 2 * (end - first); ++k) {
        for (std::size_t lane = 0; lane < lanes.count; ++lane)
            lanes.cosines[k * lanes.count + lane] = tables[lane].Cosine((2 * first + k) % kHalfSteps);
    }
}

// The first period and the way to it at once, the others in pieces of
// uneven length, each piece's cosines in a window of its own: the bits are
// the scalar stepper's all the same.
TEST(Rk4EnsembleTest, EveryTargetGivesEachLaneTheScalarStepsBits)
{
    constexpr std::size_t kCount = std::size(kLanes);
    std::vector<DriveTable> tables;
    std::vector<Reference> references;
    Rk4Lanes initial;
    initial.count = kCount;
    initial.stepsPerPeriod = kStepsPerPeriod;
    for (std::size_t lane = 0; lane < kCount; ++lane) {
        const LaneStart& start = kLanes[lane];
        const double step = 2 * M_PI / std::fabs(start.frequency) / kStepsPerPeriod;
        // An approach a little shorter than the steps of a period, as from
        // a start between sections.
        const double approachStep = step * 0.937;
        const double sectionPhase = start.phase0 + 0.25;
        tables.emplace_back(sectionPhase, start.frequency, kStepsPerPeriod);
        references.push_back(ScalarLane(start, step, approachStep, tables.back()));
        initial.theta.push_back(start.theta);
        initial.omega.push_back(start.omega);
        initial.inverseQ.push_back(1 / start.q);
        initial.amplitude.push_back(start.amplitude);
        initial.step.push_back(step);
        initial.approachStep.push_back(approachStep);
        initial.approachSteps.push_back(start.approachSteps);
        initial.phase0.push_back(start.phase0);
        initial.frequency.push_back(start.frequency);
    }
    OnEveryTarget([&] {
        ASSERT_EQ(kCount % Rk4LaneWidth(), 0u);
        Rk4Lanes lanes = initial;
        for (int period = 0; period <= kPeriods; ++period) {
            if (period == 0) {
                ApproachFirstSection(lanes, 0, 25);  // some lanes arrive within the first piece
                ApproachFirstSection(lanes, 25, 60);
            } else if (period == 1) {
                FillWindow(lanes, tables, 0, kStepsPerPeriod);
                AdvanceDrivePeriod(lanes, 0, kStepsPerPeriod);
            } else {
                for (const auto& [first, end] : {std::pair<std::size_t, std::size_t>{0, 7}, {7, 8}, {8, 60}}) {
                    FillWindow(lanes, tables, first, end);
                    AdvanceDrivePeriod(lanes, first, end);
                }
            }
            for (std::size_t lane = 0; lane < kCount; ++lane) {
                const auto p = static_cast<std::size_t>(period);
                EXPECT_TRUE(SameBits(lanes.theta[lane], references[lane].theta[p]))
                    << "lane " << lane << " period " << period << ": " << lanes.theta[lane] << " against "
                    << references[lane].theta[p];
                EXPECT_TRUE(SameBits(lanes.omega[lane], references[lane].omega[p]))
                    << "lane " << lane << " period " << period;
            }
        }
    });
}

RunParameters Parameters(double amplitude, double frequency, double q)
{
    RunParameters parameters = ReadRunParameters(DefaultFieldTexts());
    parameters.forceAmplitude = amplitude;
    parameters.driveFrequency = frequency;
    parameters.qualityFactor = q;
    return parameters;
}

// Eleven runs, no multiple of any width, among them two that fail (a zero
// quality factor at once, a drive beyond the doubles on the way): each run's
// points and end, or its error, are its own alone, on every target.
TEST(Rk4EnsembleTest, ABatchGivesEachRunItsBitsAloneOnEveryTarget)
{
    std::vector<SectionRun> runs;
    for (int k = 0; k < 9; ++k) {
        const RunParameters parameters = Parameters(1.0 + 0.06 * k, (k % 3 == 2 ? -1 : 1) * (0.55 + 0.03 * k), 2);
        PendulumState start = MakePendulumState(parameters);
        start.drivePhase = 0.4 * k;
        runs.push_back({parameters, start});
    }
    runs.insert(runs.begin() + 3, SectionRun{Parameters(1.2, 0.6, 0), MakePendulumState(Parameters(1.2, 0.6, 0))});
    runs.insert(runs.begin() + 6, SectionRun{Parameters(1e308, 0.6, 2), MakePendulumState(Parameters(1e308, 0.6, 2))});
    SectionOptions section;
    section.skipPeriods = 3;
    section.periods = 6;
    section.phase = 1.0;
    Integrator integrator;
    integrator.stepsPerPeriod = 80;

    std::vector<CollectedSection> alone;
    for (const SectionRun& run : runs) {
        CollectedSection& one = alone.emplace_back();
        try {
            one.end.state = RunSectionStudy(
                run.parameters, section, integrator, run.start,
                [&](const SectionPoint& point) { one.points.push_back(point); }, [](std::int64_t) {});
        } catch (const RunError&) {
            one.end.error = std::current_exception();
        }
    }
    ASSERT_TRUE(alone[3].end.error);
    ASSERT_TRUE(alone[6].end.error);
    OnEveryTarget([&] {
        const std::vector<CollectedSection> batch = CollectSections(runs, section, integrator);
        ASSERT_EQ(batch.size(), runs.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            ASSERT_EQ(batch[k].points.size(), alone[k].points.size()) << k;
            for (std::size_t i = 0; i < batch[k].points.size(); ++i) {
                EXPECT_TRUE(SameBits(batch[k].points[i].theta, alone[k].points[i].theta)) << k << " " << i;
                EXPECT_TRUE(SameBits(batch[k].points[i].omega, alone[k].points[i].omega)) << k << " " << i;
            }
            ASSERT_EQ(static_cast<bool>(batch[k].end.error), static_cast<bool>(alone[k].end.error)) << k;
            if (batch[k].end.error) {
                EXPECT_EQ(RunErrorMessage(batch[k].end.error), RunErrorMessage(alone[k].end.error));
                continue;
            }
            EXPECT_TRUE(SameBits(batch[k].end.state.theta, alone[k].end.state.theta)) << k;
            EXPECT_TRUE(SameBits(batch[k].end.state.omega, alone[k].end.state.omega)) << k;
            EXPECT_TRUE(SameBits(batch[k].end.state.drivePhase, alone[k].end.state.drivePhase)) << k;
        }
    });
}

}  // namespace
}  // namespace pendulum
