// The run's side of the page: the functions its Worker calls, and the calls
// back into the Worker's JavaScript through which the run measures text,
// reads the clock, shows frames and sees Escape.

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pendulum/app/companion_model.h"
#include "pendulum/app/named_regimes.h"
#include "pendulum/sim/drive_ahead.h"
#include "pendulum/sim/run_fields.h"
#include "pendulum/web/page_companion.h"
#include "pendulum/web/page_json.h"
#include "pendulum/web/page_window.h"
#include "pendulum/web/text_block.h"

// clang-format off
EM_JS(int, pendulum_text_width, (const char* text, int length), {
    return Module.textWidth(UTF8ArrayToString(HEAPU8.subarray(text, text + length), 0));
});
EM_JS(void, pendulum_text_ink, (const char* text, int length, int width, int height, std::uint8_t* ink), {
    Module.textInk(UTF8ArrayToString(HEAPU8.subarray(text, text + length), 0), width, height,
                   HEAPU8.subarray(ink, ink + width * height));
});
// Either the whole area (length bytes) or its changes (count words); the
// other is null. Copies: the Worker hands them over to the page. Then the
// steps sampled since the frame before, and the run's drive once read.
EM_JS(void, pendulum_present, (const std::uint8_t* pixels, int length, const std::uint32_t* changes, int count,
                               const char* omega, const char* theta, int progressMinimum, int progressMaximum,
                               int progressPosition, const double* steps, int stepValues, int hasDrive,
                               double driveFrequency, double forceAmplitude), {
    Module.present(length > 0 ? HEAPU8.slice(pixels, pixels + length) : null,
                   length > 0 ? null : HEAPU32.slice(changes >> 2, (changes >> 2) + count), UTF8ToString(omega),
                   UTF8ToString(theta), progressMinimum, progressMaximum, progressPosition,
                   HEAPF64.slice(steps >> 3, (steps >> 3) + stepValues),
                   hasDrive ? { frequency: driveFrequency, amplitude: forceAmplitude } : null);
});
// The drive of a long run from the page's second Worker (drive.js), through
// shared memory: start returns 0 where there is none.
EM_JS(int, pendulum_drive_start, (double driveFrequency, double forceAmplitude, double startPhase, double steps,
                                  int blockSteps, int termBytes), {
    return Module.driveStart(driveFrequency, forceAmplitude, startPhase, steps, blockSteps, termBytes) ? 1 : 0;
});
EM_JS(int, pendulum_drive_next, (double* phases, void* driveTerms, int capacity), {
    return Module.driveNext(phases, driveTerms, capacity);
});
EM_JS(void, pendulum_drive_end, (), {
    Module.driveEnd();
});
EM_JS(int, pendulum_stop_requested, (), {
    return Module.stopRequested() ? 1 : 0;
});
EM_JS(void, pendulum_finished, (const char* error, int errorLength, int reached, double theta, double omega,
                                double drivePhase, double plotInterval, double steps, double sampled,
                                const char* textCells), {
    Module.finished({
        error: error ? UTF8ArrayToString(HEAPU8.subarray(error, error + errorLength), 0) : null,
        theta: reached ? theta : null,
        omega: reached ? omega : null,
        drivePhase: reached ? drivePhase : null,
        plotInterval: plotInterval >= 0 ? plotInterval : null,
        steps: steps,
        sampled: sampled,
        textCells: JSON.parse(UTF8ToString(textCells))
    });
});
// clang-format on

namespace pendulum {
namespace {

class WorkerText final : public TextInk {
public:
    std::int32_t Width(std::string_view text) override
    {
        return pendulum_text_width(text.data(), static_cast<int>(text.size()));
    }
    void Draw(std::string_view text, std::int32_t width, std::span<std::uint8_t> ink) override
    {
        pendulum_text_ink(text.data(), static_cast<int>(text.size()), width, kTextCellHeight, ink.data());
    }
};

class WorkerDrive final : public DriveBlocks {
public:
    ~WorkerDrive() override { pendulum_drive_end(); }
    std::int64_t Next(double* phases, Extended* driveTerms) override
    {
        return pendulum_drive_next(phases, driveTerms, static_cast<int>(kBlockSteps));
    }
};

class WorkerHost final : public PageHost {
public:
    double NowMilliseconds() override { return emscripten_get_now(); }
    void Present(const PageFrame& frame) override
    {
        const RunParameters* run = frame.parameters;
        pendulum_present(frame.plotArea.data(), frame.wholeArea ? static_cast<int>(frame.plotArea.size()) : 0,
                         frame.changes.data(), static_cast<int>(frame.changes.size()), frame.omegaReadout.c_str(),
                         frame.thetaReadout.c_str(), frame.progressMinimum, frame.progressMaximum,
                         frame.progressPosition, frame.sampledSteps.data(), static_cast<int>(frame.sampledSteps.size()),
                         run ? 1 : 0, run ? run->driveFrequency : 0, run ? run->forceAmplitude : 0);
    }
    bool StopRequested() override { return pendulum_stop_requested() != 0; }
    std::unique_ptr<DriveBlocks> DriveElsewhere(double driveFrequency, double forceAmplitude, double startPhase,
                                                std::int64_t steps) override
    {
        if (pendulum_drive_start(driveFrequency, forceAmplitude, startPhase, static_cast<double>(steps),
                                 static_cast<int>(DriveBlocks::kBlockSteps), static_cast<int>(sizeof(Extended))) == 0)
            return nullptr;
        return std::make_unique<WorkerDrive>();
    }
};

WorkerText& Text()
{
    static WorkerText text;
    return text;
}

WorkerHost& Host()
{
    static WorkerHost host;
    return host;
}

PageWindow& Window()
{
    static PageWindow window(Text(), Host());
    return window;
}

// The companion view's model, in the module the page itself loads beside the
// Worker's: it keeps the steps the frames bring, so that a run stays
// replayable whatever becomes of the Worker.
CompanionModel& Companion()
{
    static CompanionModel model;
    return model;
}

}  // namespace
}  // namespace pendulum

extern "C" {

// The fields' window names and default texts in reading order, as JSON.
EMSCRIPTEN_KEEPALIVE const char* pendulum_fields()
{
    static const std::string json = pendulum::FieldsJson();
    return json.c_str();
}

// The window's layout as the page builds it, as JSON.
EMSCRIPTEN_KEEPALIVE const char* pendulum_layout()
{
    static const std::string json = pendulum::LayoutJson();
    return json.c_str();
}

// The companion view's regimes, replay speeds and chart spans, as JSON.
EMSCRIPTEN_KEEPALIVE const char* pendulum_companion()
{
    static const std::string json = pendulum::CompanionJson();
    return json.c_str();
}

// "Run" with the nine field texts in reading order and then the decimal
// separator, as a text block.
EMSCRIPTEN_KEEPALIVE void pendulum_run(const char* texts, int length)
{
    pendulum::TextBlock block(texts, length);
    pendulum::FieldTexts fields;
    for (std::string& field : fields)
        field = block.Next();
    const std::string separator = block.Next();

    const pendulum::PageRunOutcome outcome = pendulum::Window().Run(fields, separator);
    const pendulum::RunRecord& record = outcome.record;
    const bool reached = record.state.has_value();
    // Where the frame put its labels, for whoever compares the area with the
    // desktop's: the browser's fonts draw other glyphs there.
    std::string cells = "[";
    for (const pendulum::PlotAreaCanvas::TextCell& cell : pendulum::Window().Surface().TextCells()) {
        if (cells.size() > 1)
            cells += ",";
        cells += "{\"x\":" + std::to_string(cell.x) + ",\"y\":" + std::to_string(cell.y) +
                 ",\"width\":" + std::to_string(cell.width) + "}";
    }
    cells += "]";
    pendulum_finished(outcome.error ? outcome.error->data() : nullptr,
                      outcome.error ? static_cast<int>(outcome.error->size()) : 0, reached ? 1 : 0,
                      reached ? record.state->theta : 0, reached ? record.state->omega : 0,
                      reached ? record.state->drivePhase : 0,
                      record.schedule ? static_cast<double>(record.schedule->plotInterval) : -1.0,
                      static_cast<double>(record.reportCount), static_cast<double>(record.sampledCount), cells.c_str());
}

// For the drive Worker: the phases and drive terms of the count steps after
// phase, in the arrays given; returns how many steps it filled (fewer where a
// phase overflows).
EMSCRIPTEN_KEEPALIVE int pendulum_drive(double driveFrequency, double forceAmplitude, double phase, int count,
                                        double* phases, pendulum::Extended* driveTerms)
{
    return static_cast<int>(
        pendulum::DriveStepsAhead(driveFrequency, forceAmplitude, phase, count, phases, driveTerms));
}

// A default run of this many steps in a window of its own, whose frames the
// Worker does not pass on. A browser runs a function in its baseline code
// until the function has run a while, and then compiles its optimized code,
// on another thread: run while the page loads, this leaves the user's first
// run little of either to wait for.
EMSCRIPTEN_KEEPALIVE void pendulum_warm_up(int steps)
{
    pendulum::PageWindow unseen(pendulum::Text(), pendulum::Host());
    pendulum::FieldTexts fields = pendulum::DefaultFieldTexts();
    fields[static_cast<std::size_t>(*pendulum::FieldNamed("step-count"))] = std::to_string(steps);
    unseen.Run(fields, ".");
}

EMSCRIPTEN_KEEPALIVE void pendulum_clear() { pendulum::Window().Clear(); }

EMSCRIPTEN_KEEPALIVE void pendulum_adopt(const std::uint8_t* pixels, int length)
{
    pendulum::Window().Adopt({pixels, static_cast<std::size_t>(length)});
}

// The companion view, on the page's own thread. A run begins; its frames'
// steps (three values each: step, theta as the plot wraps it, omega) come in
// with the drive once the fields are read; the run ends.
EMSCRIPTEN_KEEPALIVE void pendulum_companion_begin() { pendulum::Companion().BeginRun(); }

EMSCRIPTEN_KEEPALIVE void pendulum_companion_take(const double* steps, int values, int hasDrive, double driveFrequency,
                                                  double forceAmplitude)
{
    pendulum::TakePageFrame(pendulum::Companion(), {steps, static_cast<std::size_t>(values)},
                            hasDrive != 0 ? std::optional(pendulum::PageDrive{driveFrequency, forceAmplitude})
                                          : std::nullopt);
}

EMSCRIPTEN_KEEPALIVE void pendulum_companion_end() { pendulum::Companion().EndRun(); }

// The replay's controls; advance moves it on by the seconds of the page's
// clock.
EMSCRIPTEN_KEEPALIVE void pendulum_companion_play() { pendulum::Companion().Play(); }
EMSCRIPTEN_KEEPALIVE void pendulum_companion_pause() { pendulum::Companion().Pause(); }
EMSCRIPTEN_KEEPALIVE void pendulum_companion_speed(double speed) { pendulum::Companion().SetSpeed(speed); }
EMSCRIPTEN_KEEPALIVE void pendulum_companion_slider(int position) { pendulum::Companion().SeekToSlider(position); }
EMSCRIPTEN_KEEPALIVE void pendulum_companion_advance(double seconds) { pendulum::Companion().Advance(seconds); }

// The view as it stands, at the sizes of the page's canvases, as JSON
// (CompanionViewJson).
EMSCRIPTEN_KEEPALIVE const char* pendulum_companion_view(double swingWidth, double swingHeight, double chartWidth,
                                                         double chartHeight)
{
    static std::string json;
    json = pendulum::CompanionViewJson(pendulum::Companion(), swingWidth, swingHeight, chartWidth, chartHeight);
    return json.c_str();
}

// What the regimes' note says once the regime of this index is chosen.
EMSCRIPTEN_KEEPALIVE const char* pendulum_companion_regime_note(int index)
{
    static std::string note;
    const pendulum::NamedRegime& regime = pendulum::kNamedRegimes.at(static_cast<std::size_t>(index));
    note = pendulum::Companion().RegimeChosenNote(regime.name, regime.behaviour);
    return note.c_str();
}

}  // extern "C"
