// drivenpendulum._core.run: the window's "Run" on a window that only keeps what
// Python gets back: no pixels are drawn, the read-outs keep their last text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "pendulum/plot/null_canvas.h"
#include "pendulum/run/real_to_text.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum::python {

// One sampled step, the numbers of a row of the tool's CSV; the integers
// first, so the row has no padding.
struct SampleRow {
    std::int32_t step;
    std::int32_t x;
    std::int32_t y;
    std::int32_t progress;
    double omega;
    double theta;
};

namespace {

class ModuleWindow final : public RunWindow {
public:
    ModuleWindow(std::string separator, Pacer& pacer) : separator_(std::move(separator)), pacer_(pacer) {}

    // The run gets its parameters read already; this is never asked.
    FieldTexts ReadFieldTexts() const override { return DefaultFieldTexts(); }
    std::string DecimalSeparator() const override { return separator_; }
    PlotCanvas& Canvas() override { return canvas_; }
    void RepaintReadout(Readout) override {}
    void SetReadoutText(Readout readout, const std::string& text) override
    {
        readouts_[readout == Readout::Theta ? 0 : 1] = ReadoutText(text);
    }
    void SetProgressMinimum(int) override {}
    void SetProgressMaximum(int) override {}
    // Called on every step: a compare unless the position moves, and now
    // and then a checkpoint, since a percent of a long run takes seconds.
    void SetProgressPosition(int position) override
    {
        if (position == position_ && (++steps_ & (kStepsPerCheckpoint - 1)) != 0)
            return;
        position_ = position;
        pacer_.Report(position, 100);
    }

    const std::string& ReadoutShown(Readout readout) const { return readouts_[readout == Readout::Theta ? 0 : 1]; }

private:
    std::string separator_;
    Pacer& pacer_;
    NullCanvas canvas_;  // the frame and the points go nowhere: the pixels are in the samples
    std::array<std::string, 2> readouts_{ReadoutText(""), ReadoutText("")};
    int position_ = 0;
    std::int64_t steps_ = 0;
};

// A program's run refuses what the window takes silently: a step count
// below 0 (the window runs no step), and samples that could never be held.
void CheckRunCounts(const RunParameters& parameters, bool keepSamples)
{
    if (parameters.stepCount < 0)
        throw std::invalid_argument("step_count must be at least 0, not " + std::to_string(parameters.stepCount));
    if (!keepSamples)
        return;
    std::int32_t interval = 0;
    try {
        interval = ComputePlotInterval(parameters);
    } catch (const RunError&) {
        return;  // the run fails the same way, with its own message
    }
    const double steps = static_cast<double>(parameters.stepCount) + 1;
    CheckFitsInMemory("run(step_count=" + std::to_string(parameters.stepCount) + ") sampled every " +
                          std::to_string(std::max(interval, 1)) + " steps",
                      std::min(steps, steps / std::max(interval, 1) + 1), sizeof(SampleRow),
                      "pass keep_samples=False, or a lower plot_rate or step_count");
}

template <class Value>
py::object OrNone(const std::optional<Value>& value)
{
    return value ? py::cast(*value) : py::none();
}

py::dict Run(const py::sequence& items, const std::string& separator, const py::object& progress, bool keepSamples)
{
    const FieldValues values = ToFieldValues(items);
    Pacer pacer(progress);
    ModuleWindow window(separator, pacer);
    RunRecord record;
    std::vector<SampleRow> samples;
    if (keepSamples) {
        record.onSampled = [&samples](const StepReport& report) {
            samples.push_back({report.step, report.x, report.y, report.progress, report.omega, report.theta});
        };
    }
    const auto start = std::chrono::steady_clock::now();
    const std::optional<ErrorInfo> error = RunWithoutGil(pacer, [&] {
        // Nobody watches the read-outs during the run: only the last
        // sampled step's are made.
        RunOptions options;
        options.readoutsWhileRunning = false;
        const RunParameters parameters = ReadFieldValues(values, separator);
        CheckRunCounts(parameters, keepSamples);
        pacer.Report(0, 100);
        RunSimulation(window, parameters, &record, options);
    });
    const double seconds = SecondsSince(start);

    py::dict result;
    result["parameters"] = record.parameters ? py::object(ParametersDict(*record.parameters)) : py::none();
    result["plot_interval"] =
        OrNone(record.schedule ? std::optional(record.schedule->plotInterval) : std::optional<std::int32_t>());
    result["steps"] = record.reportCount;
    result["sampled"] = record.sampledCount;
    const std::optional<PendulumState>& state = record.state;
    result["theta"] = OrNone(state ? std::optional(state->theta) : std::nullopt);
    result["omega"] = OrNone(state ? std::optional(state->omega) : std::nullopt);
    result["drive_phase"] = OrNone(state ? std::optional(state->drivePhase) : std::nullopt);
    result["readout_theta"] = window.ReadoutShown(Readout::Theta);
    result["readout_omega"] = window.ReadoutShown(Readout::Omega);
    result["samples"] = OwningArray(std::move(samples));
    result["error"] = ErrorObject(error);
    result["seconds"] = seconds;
    return result;
}

}  // namespace

void BindRun(py::module_& module)
{
    PYBIND11_NUMPY_DTYPE(SampleRow, step, x, y, progress, omega, theta);
    module.def("run", &Run, py::arg("fields"), py::arg("decimal_separator"), py::arg("progress"),
               py::arg("keep_samples"),
               "The window's run on the nine field values (None, a text or a number each); a dict of what it reached.");
}

}  // namespace pendulum::python
