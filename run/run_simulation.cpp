/*
 * Carries out one run on a window: it draws the frame, sets up schedule and state, lets
 * RunSamplingLoop do the steps and draws the frame again over the points. The loop hands each
 * report to a lambda that passes pixels, read-outs and progress on to the window and keeps the
 * counts in the record. A stop ends like a finished run, while any other exception from the loop
 * goes on to the caller without the second frame.
 */
#include "pendulum/run/run_simulation.h"

#include "pendulum/plot/plot_frame.h"

namespace pendulum {

void RunSimulation(RunWindow& window, RunRecord* record, const RunOptions& options)
{
    RunSimulation(window, ReadRunParameters(window.ReadFieldTexts(), window.DecimalSeparator()), record, options);
}

void RunSimulation(RunWindow& window, const RunParameters& parameters, RunRecord* record, const RunOptions& options)
{
    // Stands in when the caller passes no record, so that the code below need not test for null.
    RunRecord scratch;
    RunRecord& run = record ? *record : scratch;

    const std::string separator = window.DecimalSeparator();
    run.parameters = parameters;
    PlotCanvas& canvas = window.Canvas();
    DrawPlotFrame(canvas, parameters.verticalScale);

    PlotSchedule schedule = MakePlotSchedule(parameters);
    PendulumState state = MakePendulumState(parameters);
    // Stored here already, since the progress calls below may throw before publish exists.
    run.schedule = schedule;
    run.state = state;
    window.SetProgressMinimum(0);
    window.SetProgressMaximum(100);

    // The loop works on locals; the record gets them back on every exit.
    struct Publish {
        // The members are references, so the destructor copies the values as the loop left them.
        // The object must be declared after both locals, so that it is destroyed before them.
        RunRecord& run;
        const PlotSchedule& schedule;
        const PendulumState& state;
        ~Publish()
        {
            run.schedule = schedule;
            run.state = state;
        }
    } publish{run, schedule, state};

    const auto showReadouts = [&window, &separator](double omega, double theta) {
        window.RepaintReadout(Readout::Omega);
        window.SetReadoutValue(Readout::Omega, omega, separator);
        window.RepaintReadout(Readout::Theta);
        window.SetReadoutValue(Readout::Theta, theta, separator);
    };
    // A window that shows its read-outs only at the end gets the last sampled
    // state on every exit, a failure included.
    const bool liveReadouts = options.readoutsWhileRunning;
    bool sampledAny = false;
    StepReport lastSampled;
    const auto showFinalReadouts = [&] {
        // Before the first sampled step lastSampled holds no state of the run, so nothing is shown
        // then.
        if (!liveReadouts && sampledAny)
            showReadouts(lastSampled.omega, lastSampled.theta);
    };

    const DriveSource driveSource = options.driveOnSecondCore ? DriveSource::kAuto : DriveSource::kSameThread;
    // One more than stepCount, added in 64 bits. A stepCount of 49999 gives 50000, the smallest
    // number for which DriveAheadRepays says yes.
    const std::int64_t steps = std::int64_t{parameters.stepCount} + 1;
    std::unique_ptr<DriveBlocks> driveElsewhere;
    // The caller's function may be empty, so it is tested last before the call. If it returns
    // nullptr, the loop gets a null source.
    if (driveSource == DriveSource::kAuto && DriveAheadRepays(steps) && options.driveElsewhere)
        driveElsewhere =
            options.driveElsewhere(parameters.driveFrequency, parameters.forceAmplitude, state.drivePhase, steps);
    try {
        RunSamplingLoop(
            parameters, schedule, state,
            [&](const StepReport& report) {
                canvas.SetBrushColor(kPointColor);
                // Counts each report, while sampledCount grows only with the sampled ones; the
                // progress position below is set for both.
                ++run.reportCount;
                if (report.sampled) {
                    ++run.sampledCount;
                    canvas.SetPixel(report.x, report.y, kPointColor);
                    if (liveReadouts) {
                        showReadouts(report.omega, report.theta);
                    } else {
                        sampledAny = true;
                        lastSampled = report;
                    }
                    if (run.onSampled)
                        run.onSampled(report);
                }
                window.SetProgressPosition(report.progress);
            },
            driveSource, driveElsewhere.get());
    } catch (const RunStopped&) {
        showFinalReadouts();
        DrawPlotFrame(canvas, parameters.verticalScale);
        return;
    } catch (...) {
        // The points and the frame drawn so far stay as they are; only held-back read-outs are
        // brought up to date before the exception goes on.
        showFinalReadouts();
        throw;
    }
    showFinalReadouts();

    DrawPlotFrame(canvas, parameters.verticalScale);
}

}  // namespace pendulum
