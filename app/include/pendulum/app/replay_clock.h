#pragma once

// The companion view's time over a run's kept steps: the clock that replays
// them, and what an instant of the run shows beside the pendulum (the drive,
// the strip charts' span, the section's instants).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pendulum/sim/run_parameters.h"
#include "pendulum/sim/sampling_loop.h"

namespace pendulum {

// Replay speeds offered, in units of the run's time per second.
inline constexpr std::array<double, 7> kReplaySpeeds{0.5, 1, 2, 5, 10, 20, 50};
inline constexpr double kDefaultReplaySpeed = 2;
// The strip charts reach this many drive periods back from the instant
// shown: a cycle of four drive periods shows twice.
inline constexpr double kChartDrivePeriods = 8;
// Their span when there is no drive to count periods of.
inline constexpr double kChartSpanWithoutDrive = 60;

// The run's time at a step. The drive phase there is the drive frequency
// times it, as the run's sum of phase steps has it to about 1e-12.
inline double StepTime(std::int32_t step) { return step * kTimeStep; }

// The torque the drive exerts at a time of the run: A cos(f t).
double DriveTorque(const RunParameters& parameters, double time);

// How far back the strip charts reach.
double ChartSpan(double driveFrequency);

// The instants in [from, to] at which the drive phase is a whole number of
// turns: where the Poincare section takes its points.
std::vector<double> SectionInstants(double driveFrequency, double from, double to);

// The last kept step at or before the time, or the first when the time is
// before them all; the steps (anything with a step number) are in step
// order and not empty.
template <class Step>
std::size_t KeptStepAt(std::span<const Step> steps, double time)
{
    const auto after = std::upper_bound(steps.begin(), steps.end(), time,
                                        [](double t, const Step& kept) { return t < StepTime(kept.step); });
    return after == steps.begin() ? 0 : static_cast<std::size_t>(after - steps.begin()) - 1;
}

// Play, pause and the position within the kept steps' time.
class ReplayClock {
public:
    double Start() const { return start_; }
    double End() const { return end_; }
    double Position() const { return position_; }
    double Speed() const { return speed_; }
    bool Playing() const { return playing_; }

    // New kept steps from start to end: the position goes to the end, where
    // a run that has just ended stands, and the clock stops.
    void Reset(double start, double end);
    void SetSpeed(double speed) { speed_ = speed; }
    // Clamped to the range.
    void SeekTo(double time);
    // From the start again when standing at the end.
    void Play();
    void Pause() { playing_ = false; }
    // Moves on by the seconds that passed, at the speed; stops at the end.
    void Advance(double seconds);

private:
    double start_ = 0;
    double end_ = 0;
    double position_ = 0;
    double speed_ = kDefaultReplaySpeed;
    bool playing_ = false;
};

}  // namespace pendulum
