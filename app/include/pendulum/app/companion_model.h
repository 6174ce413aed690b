#pragma once

// "Pendulum", the main window's companion, as both front ends show it: the
// pendulum swinging with the drive's torque, theta and omega against time
// with the Poincare section's instants, and a replay of the last run's
// sampled steps. The model keeps the steps of a run as the window hands them
// over, follows the run, replays it, and draws each view as shapes at the
// size the front end gives; the window paints them with Qt, the page with a
// canvas. Neither holds a number of the views' own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pendulum/app/drawing.h"
#include "pendulum/app/replay_clock.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

// A sampled step as the companion keeps it: theta wrapped as the plot has it.
struct CompanionStep {
    std::int32_t step = 0;
    double theta = 0;
    double omega = 0;
};

// A strip chart's series: a quantity against the run's time over the span
// that ends at the instant shown, within the range shown, with its values at
// the section's instants.
struct ChartSeries {
    double from = 0;
    double to = 0;
    double low = -1;
    double high = 1;
    std::vector<DrawPoint> points;  // (time, value) in time order
    std::vector<DrawPoint> sectionPoints;
};

class CompanionModel {
public:
    // A run that samples more steps than this is followed but not kept: its
    // replay would hold hundreds of megabytes.
    static constexpr std::size_t kMostKeptSteps = 4000000;
    // A chart draws at most about this many of the steps in its span, evenly
    // spread: more than its few hundred columns show, and few enough for
    // every frame of a replay whatever the plotting rate.
    static constexpr std::size_t kMostChartPoints = 1000;
    // The position slider's steps from the start of the kept steps to their end.
    static constexpr int kSliderSteps = 1000;

    // whereRunIs: how the texts name the place of "Run" (the window: "in the
    // main window"; the page, whose view is beside it: nothing).
    explicit CompanionModel(std::string whereRunIs = {});

    // A run begins: the replay stops and the last run's steps go.
    void BeginRun();
    // Once the run's fields are read: its drive.
    void SetParameters(const RunParameters& parameters) { parameters_ = parameters; }
    void AddStep(std::int32_t step, double wrappedTheta, double omega);
    // The run has ended, however: its steps stand ready to replay from the
    // end it reached.
    void EndRun();

    // Follows the run: the latest step is the one shown.
    bool Running() const { return running_; }
    // The replay: from the start again when standing at the end.
    void Play();
    void Pause() { clock_.Pause(); }
    void SetSpeed(double speed) { clock_.SetSpeed(speed); }
    void SeekTo(double time) { clock_.SeekTo(time); }
    void SeekToSlider(int position);
    // Moves the replay on by the seconds of the front end's clock.
    void Advance(double seconds) { clock_.Advance(seconds); }
    const ReplayClock& Clock() const { return clock_; }
    // Whether the kept steps can be replayed: a run has ended with more
    // than one of them.
    bool Replayable() const;
    int SliderPosition() const;

    // The step the views show: the latest while the run goes on, the one at
    // the replay's position after it; none before the first sampled step.
    std::optional<std::int32_t> ShownStep() const;
    // What the status line says.
    std::string Status() const;
    // What the regimes' note says once one is chosen.
    std::string RegimeChosenNote(std::string_view name, std::string_view behaviour) const;

    // The charts' series at the step shown, where the kept steps reach it.
    std::optional<ChartSeries> ThetaSeries() const { return Series(true); }
    std::optional<ChartSeries> OmegaSeries() const { return Series(false); }

    // The views at a size in pixels.
    Drawing Swing(double width, double height) const;
    Drawing ThetaChart(double width, double height) const;
    Drawing OmegaChart(double width, double height) const;

    // The steps kept so far, for the tests.
    const std::vector<CompanionStep>& KeptSteps() const { return steps_; }

private:
    std::optional<ChartSeries> Series(bool theta) const;
    ChartSeries SeriesUpTo(std::size_t index, bool theta) const;
    Drawing Chart(double width, double height, std::string_view title, Rgb color, bool theta) const;
    std::size_t KeptStepAt(double time) const;

    std::string whereRunIs_;
    bool running_ = false;
    bool everRun_ = false;
    bool kept_ = true;
    std::optional<RunParameters> parameters_;
    std::vector<CompanionStep> steps_;
    std::optional<CompanionStep> latest_;
    // The largest |omega| of the run so far, which fixes the omega chart's
    // range.
    double largestOmega_ = 0;
    ReplayClock clock_;
};

}  // namespace pendulum
