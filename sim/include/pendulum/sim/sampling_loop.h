#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>

#include "pendulum/sim/drive_ahead.h"
#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/integrate_steps.h"
#include "pendulum/sim/pendulum_stepper.h"
#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

// The mapping's own scale around the plotting area's origin; the frame's
// ticks use slightly other spacings, so a point at theta = 3 lies three
// columns left of the tick "3".
inline constexpr std::int32_t kThetaPixelsPerRadian = 119;
// The 80-bit value nearest 97.104, not the double nearest it.
inline constexpr Extended kOmegaPixelsPerUnit = 97.104_ext;

struct PixelPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const PixelPosition&, const PixelPosition&) = default;
};

struct StepReport {
    std::int32_t step = 0;
    bool sampled = false;
    std::int32_t x = 0;  // the pixel of a sampled step; 0 for the others
    std::int32_t y = 0;
    double omega = 0;
    double theta = 0;  // unwrapped
    std::int32_t progress = 0;
};

// Throws EInvalidOp when a rounding leaves the signed 64-bit range; a result
// that fits 64 bits but not 32 wraps to its low 32 bits.
inline PixelPosition MapToPixel(double wrappedTheta, double omega, double verticalScale)
{
    const std::int32_t a = RoundToInt32Low(static_cast<Extended>(kThetaPixelsPerRadian) * wrappedTheta);
    const std::int32_t b = RoundToInt32Low(kOmegaPixelsPerUnit * omega);
    const std::int32_t x = WrapAdd32(a, kPlotOriginX);
    const std::int32_t y = RoundToInt32Low(kPlotOriginY - static_cast<Extended>(b) * verticalScale);
    return {x, y};
}

// Progress of step i of 0..N in percent, ties to even; N must be positive.
inline std::int32_t ProgressPercent(std::int32_t step, std::int32_t lastStep)
{
    return RoundToInt32Low(static_cast<Extended>(step) / lastStep * 100);
}

// ProgressPercent of the steps of 0..N, worked out once per change rather
// than once per step, with the same bits. The percentage never falls as the
// step grows: the quotient, the product and the rounding to an integer each
// round monotonically. So the step where it next changes is found by
// bisection, some 21 evaluations for each of the 101 values instead of one
// (a division, a product and a rounding) for each of two million steps.
class ProgressOfSteps {
public:
    explicit ProgressOfSteps(std::int32_t lastStep) : lastStep_(lastStep) {}

    std::int32_t At(std::int32_t step)
    {
        if (step >= from_ && step < nextChange_) [[likely]]
            return percent_;
        percent_ = ProgressPercent(step, lastStep_);
        if (lastStep_ <= 0 || step < 0 || step >= lastStep_) {
            from_ = 0;
            nextChange_ = 0;  // outside the monotone range: every call computes
            return percent_;
        }
        // The first step above `step` with another percentage lies in (low, high].
        std::int64_t low = step;
        std::int64_t high = std::int64_t{lastStep_} + 1;
        while (high - low > 1) {
            const std::int64_t middle = low + (high - low) / 2;
            if (ProgressPercent(static_cast<std::int32_t>(middle), lastStep_) == percent_)
                low = middle;
            else
                high = middle;
        }
        from_ = step;
        nextChange_ = high;
        return percent_;
    }

private:
    std::int32_t lastStep_;
    std::int32_t percent_ = 0;
    std::int64_t from_ = 0;
    std::int64_t nextChange_ = 0;  // nothing known yet
};

template <class F>
concept StepObserver = std::invocable<F&, const StepReport&>;

// Where a run's drive cosines come from: another core when that pays
// (DriveAhead), or the run's own thread. Both give the same bits, as does a
// DriveBlocks source handed to the loop, which takes the place of either.
enum class DriveSource { kAuto, kSameThread };

namespace detail {
// Where a step's wrapping and mapping cannot fail: an angle far inside the
// half-turn count's range leaves a wrapped angle of at most a few billion
// radians; with |omega| <= 2^20 the omega pixel is below 2^27 and fits 32
// bits as it is; times a vertical scale of at most 2^30 the sum stays below
// 2^58. NaN fails every comparison, and so takes the mapping, which fails.
inline constexpr double kQuietAngle = 0x1p52;
inline constexpr double kQuietOmega = 0x1p20;
inline constexpr double kQuietVerticalScale = 0x1p30;

template <class Step, StepObserver OnStep>
void SampleSteps(const RunParameters& parameters, PlotSchedule& schedule, PendulumState& state, Step&& step,
                 OnStep& onStep)
{
    const std::int32_t lastStep = parameters.stepCount;
    const double verticalScale = parameters.verticalScale;
    const bool quietScale = std::fabs(verticalScale) <= kQuietVerticalScale;
    ProgressOfSteps progress(lastStep);
    AngleWrapping wrapping;
    IntegrateSteps(state, std::int64_t{lastStep} + 1, step, [&](std::int64_t index, const PendulumState& current) {
        const auto i = static_cast<std::int32_t>(index);
        const bool sampled = WrapAdd32(schedule.nextPlotStep, schedule.omittedSteps) <= i;
        // Only a sampled step's pixel is drawn, but any step's wrapping or
        // mapping may fail, and that ends the run there: a step that is not
        // sampled is spared the work only where it cannot fail.
        PixelPosition pixel;
        if (sampled || !quietScale || !(std::fabs(current.theta) <= kQuietAngle) ||
            !(std::fabs(current.omega) <= kQuietOmega)) [[unlikely]] {
            const PixelPosition mapped = MapToPixel(wrapping.Wrap(current.theta), current.omega, verticalScale);
            if (sampled)
                pixel = mapped;
        }
        if (sampled)
            schedule.nextPlotStep = WrapAdd32(schedule.nextPlotStep, schedule.plotInterval);
        onStep(StepReport{i, sampled, pixel.x, pixel.y, current.omega, current.theta, progress.At(i)});
    });
}
}  // namespace detail

// Carries a run through steps 0..N, handing each step's report to onStep
// synchronously. The observer is a template parameter so the hot loop makes
// a direct, inlinable call and allocates nothing. An error from any step or
// from onStep ends the loop at once and leaves state and schedule as reached.
template <StepObserver OnStep>
void RunSamplingLoop(const RunParameters& parameters, PlotSchedule& schedule, PendulumState& state, OnStep&& onStep,
                     DriveSource source = DriveSource::kAuto, DriveBlocks* blocks = nullptr)
{
    const std::int32_t lastStep = parameters.stepCount;
    if (lastStep < 0)
        return;
    EnsureFloatEnvironment();
    const std::int64_t steps = std::int64_t{lastStep} + 1;
    const StepFactors factors = MakeStepFactors(parameters);
    if (blocks) {
        DriveBlockReader reader(*blocks);
        detail::SampleSteps(
            parameters, schedule, state,
            [&](PendulumState& current) {
                double phase;
                Extended driveTerm;
                if (reader.Next(phase, driveTerm)) [[likely]] {
                    current.drivePhase = phase;
                    StepWithDriveTerm(current, factors, driveTerm);
                } else {
                    StepPendulum(current, factors);
                }
            },
            onStep);
        return;
    }
    std::optional<DriveAhead> ahead;
    if (source == DriveSource::kAuto && DriveAhead::WorthIt(steps)) {
        try {
            ahead.emplace(parameters.driveFrequency, state.drivePhase, steps);
        } catch (const std::exception&) {
            // no thread or no memory for one: the run computes its own drive
        }
    }
    if (ahead) {
        detail::SampleSteps(
            parameters, schedule, state,
            [&](PendulumState& current) {
                current.drivePhase = AdvanceDrivePhase(current.drivePhase, factors.driveFrequency);
                StepWithDriveCosine(current, factors, ahead->Next());
            },
            onStep);
    } else {
        detail::SampleSteps(
            parameters, schedule, state, [&](PendulumState& current) { StepPendulum(current, factors); }, onStep);
    }
}

}  // namespace pendulum
