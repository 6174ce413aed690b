/*
 * Works out the drive's torque, chart span and section instants from its frequency, and keeps the
 * replay position between start_ and end_. Reset() parks the position at the end, so the next
 * Play() rewinds. Advance() then moves it until the end stops the clock.
 */
#include "pendulum/app/replay_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendulum {

double DriveTorque(const RunParameters& parameters, double time)
{
    return parameters.forceAmplitude * std::cos(parameters.driveFrequency * time);
}

double ChartSpan(double driveFrequency)
{
    if (driveFrequency == 0 || !std::isfinite(driveFrequency))
        return kChartSpanWithoutDrive;
    return kChartDrivePeriods * 2 * std::numbers::pi / std::fabs(driveFrequency);
}

std::vector<double> SectionInstants(double driveFrequency, double from, double to)
{
    std::vector<double> instants;
    // The negated comparison also turns away a NaN bound.
    if (driveFrequency == 0 || !std::isfinite(driveFrequency) || !(from <= to))
        return instants;
    const double period = 2 * std::numbers::pi / std::fabs(driveFrequency);
    // A run's whole time holds a few thousand periods at most; this keeps a
    // tiny frequency from asking for more.
    constexpr double kMostInstants = 100000;
    if ((to - from) / period > kMostInstants)
        return instants;
    // With period 10, from 25 and to 50, k runs from 3 to 5 and gives 30, 40 and 50.
    for (double k = std::ceil(from / period); k * period <= to; ++k)
        instants.push_back(k * period);
    return instants;
}

void ReplayClock::Reset(double start, double end)
{
    start_ = start;
    // An end before the start becomes an empty range, which std::clamp in SeekTo() needs and
    // Play() leaves stopped.
    end_ = std::max(start, end);
    position_ = end_;
    playing_ = false;
}

void ReplayClock::SeekTo(double time) { position_ = std::clamp(time, start_, end_); }

void ReplayClock::Play()
{
    if (position_ >= end_)
        position_ = start_;
    playing_ = start_ < end_;
}

void ReplayClock::Advance(double seconds)
{
    if (!playing_)
        return;
    position_ = std::min(end_, position_ + seconds * speed_);
    if (position_ >= end_)
        playing_ = false;
}

}  // namespace pendulum
