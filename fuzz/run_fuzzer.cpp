// The whole sequence of a run on arbitrary field texts: read the nine texts,
// draw the frame, set up schedule and state, a run capped at a few thousand
// steps, the frame again. Either it completes or it fails with one of the
// run's errors and its exact message; no state, report or coordinate is ever
// infinite or NaN, and the progress stays within 0..100.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "plot/plot_canvas.h"
#include "plot/plot_frame.h"
#include "sim/sampling_loop.h"

namespace {

using namespace pendulum;

constexpr std::int32_t kStepCap = 3000;

class CountingCanvas final : public PlotCanvas {
public:
    int operations = 0;
    void SetPenColor(Rgb) override { ++operations; }
    void SetBrushColor(Rgb) override { ++operations; }
    void MovePenTo(std::int32_t, std::int32_t) override { ++operations; }
    void LineTo(std::int32_t, std::int32_t) override { ++operations; }
    void DrawTextAt(std::int32_t, std::int32_t, std::string_view) override { ++operations; }
    void SetPixel(std::int32_t, std::int32_t, Rgb) override { ++operations; }
};

bool IsRunMessage(const std::string& message, const FieldTexts& texts)
{
    for (const char* fixed : {"Floating point overflow", "Floating point division by zero",
                              "Invalid floating point operation"}) {
        if (message == fixed)
            return true;
    }
    for (const std::string& text : texts) {
        if (message == "'" + text + "' is not a valid floating point value" ||
            message == "'" + text + "' is not a valid integer value")
            return true;
    }
    return false;
}

void CheckState(const PendulumState& state)
{
    FUZZ_CHECK(std::isfinite(state.theta));
    FUZZ_CHECK(std::isfinite(state.omega));
    FUZZ_CHECK(std::isfinite(state.previousOmega));
    FUZZ_CHECK(std::isfinite(state.drivePhase));
}

}  // namespace

// The input is the nine texts separated by newlines; a first byte of ','
// selects the comma as the decimal separator.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view separator = ".";
    if (input.starts_with(',')) {
        separator = ",";
        input.remove_prefix(1);
    }
    FieldTexts texts = DefaultFieldTexts();
    for (std::size_t field = 0; field < texts.size() && !input.empty(); ++field) {
        const std::size_t end = input.find('\n');
        texts[field] = std::string(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }

    CountingCanvas canvas;
    PendulumState state;
    bool stateSetUp = false;
    try {
        RunParameters parameters = ReadRunParameters(texts, separator);
        DrawPlotFrame(canvas, parameters.verticalScale);
        FUZZ_CHECK(canvas.operations == 45);
        PlotSchedule schedule = MakePlotSchedule(parameters);
        state = MakePendulumState(parameters);
        stateSetUp = true;
        parameters.stepCount = std::min(parameters.stepCount, kStepCap);
        std::int32_t expectedStep = 0;
        RunSamplingLoop(parameters, schedule, state, [&](const StepReport& report) {
            FUZZ_CHECK(report.step == expectedStep++);
            FUZZ_CHECK(std::isfinite(report.omega) && std::isfinite(report.theta));
            FUZZ_CHECK(report.progress >= 0 && report.progress <= 100);
            FUZZ_CHECK(report.step != parameters.stepCount || report.progress == 100);
        });
        DrawPlotFrame(canvas, parameters.verticalScale);
        FUZZ_CHECK(canvas.operations == 90);
    } catch (const RunError& error) {
        FUZZ_CHECK(IsRunMessage(error.Message(), texts));
    }
    if (stateSetUp)
        CheckState(state);
    return 0;
}
