// A whole Run command on arbitrary field texts, through the same
// RunSimulation the window and the tool call, capped at a few thousand steps.
// Either it completes or it fails with one of the run's errors and its exact
// message; no state, read-out or sampled report is ever infinite or NaN, the
// progress stays within 0..100, and the frame is drawn before and after the
// steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "pendulum/plot/plot_canvas.h"
#include "pendulum/plot/plot_frame.h"
#include "pendulum/run/run_simulation.h"
#include "pendulum/sim/text_conversion.h"

namespace {

using namespace pendulum;

constexpr std::int32_t kStepCap = 3000;
constexpr std::size_t kStepCountField = 6;

// Counts the frame's drawing apart from the run's per-step brush and pixels.
class CountingCanvas final : public PlotCanvas {
public:
    int frameOperations = 0;
    void SetPenColor(Rgb) override { ++frameOperations; }
    void SetBrushColor(Rgb) override {}
    void MovePenTo(std::int32_t, std::int32_t) override { ++frameOperations; }
    void LineTo(std::int32_t, std::int32_t) override { ++frameOperations; }
    void DrawTextAt(std::int32_t, std::int32_t, std::string_view) override { ++frameOperations; }
    void SetPixel(std::int32_t, std::int32_t, Rgb) override {}
};

class FuzzWindow final : public RunWindow {
public:
    FuzzWindow(FieldTexts texts, std::string separator) : texts_(std::move(texts)), separator_(std::move(separator)) {}

    FieldTexts ReadFieldTexts() const override { return texts_; }
    std::string DecimalSeparator() const override { return separator_; }
    PlotCanvas& Canvas() override { return canvas; }
    void RepaintReadout(Readout) override {}
    void SetReadoutText(Readout, const std::string& text) override
    {
        FUZZ_CHECK(!text.empty());
        FUZZ_CHECK(text.find_first_of("nN") == std::string::npos);  // no "nan" or "inf"
    }
    void SetProgressMinimum(int minimum) override { FUZZ_CHECK(minimum == 0); }
    void SetProgressMaximum(int maximum) override { FUZZ_CHECK(maximum == 100); }
    void SetProgressPosition(int position) override { FUZZ_CHECK(position >= 0 && position <= 100); }

    CountingCanvas canvas;

private:
    FieldTexts texts_;
    std::string separator_;
};

bool IsRunMessage(const std::string& message, const FieldTexts& texts)
{
    for (const char* fixed :
         {"Floating point overflow", "Floating point division by zero", "Invalid floating point operation"}) {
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

// A step count that reads as more than the cap becomes the cap; any other
// text stays as it is, so the same field fails with the same message.
void CapStepCount(FieldTexts& texts)
{
    try {
        if (TextToInteger(texts[kStepCountField]) > kStepCap)
            texts[kStepCountField] = std::to_string(kStepCap);
    } catch (const RunError&) {
    }
}

// The frame's operations for a scale, drawn once on a canvas of its own; -1
// when the frame itself fails for that scale.
int FrameOperations(double verticalScale)
{
    CountingCanvas canvas;
    try {
        DrawPlotFrame(canvas, verticalScale);
    } catch (const RunError&) {
        return -1;
    }
    return canvas.frameOperations;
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
    CapStepCount(texts);

    FuzzWindow window(texts, std::string(separator));
    RunRecord record;
    record.onSampled = [](const StepReport& report) {
        FUZZ_CHECK(std::isfinite(report.omega) && std::isfinite(report.theta));
        FUZZ_CHECK(report.progress >= 0 && report.progress <= 100);
    };
    bool completed = false;
    try {
        RunSimulation(window, &record);
        completed = true;
    } catch (const RunError& error) {
        FUZZ_CHECK(IsRunMessage(error.Message(), texts));
    }
    if (record.state)
        CheckState(*record.state);
    if (record.parameters) {
        const int frame = FrameOperations(record.parameters->verticalScale);
        FUZZ_CHECK(frame < 0 || window.canvas.frameOperations == (completed ? 2 * frame : frame));
        FUZZ_CHECK(!completed || record.reportCount == std::max(record.parameters->stepCount, -1) + 1);
    } else {
        FUZZ_CHECK(window.canvas.frameOperations == 0);
    }
    return 0;
}
