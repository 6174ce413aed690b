/*
 * Builds the JSON texts that describe the window and the companion view, by joining strings.
 * FieldsJson, LayoutJson and CompanionJson read only fixed tables, so their results can be kept
 * after the first call; CompanionViewJson reads the model as it stands and has to be called again
 * after each change. Table texts are put between quotes without escaping, which holds because a
 * compile-time check rejects characters that would need it. The model's status text is made at run
 * time, outside that check, and goes through QuotedJson instead.
 */
#include "pendulum/web/page_json.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "pendulum/app/companion_model.h"
#include "pendulum/app/named_regimes.h"
#include "pendulum/app/replay_clock.h"
#include "pendulum/app/window_layout.h"
#include "pendulum/run/real_to_text.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

// LayoutJson skips the exit button altogether, so it gets neither an entry nor a tab number.
constexpr bool OnPage(ControlKind kind) { return kind != ControlKind::kExitButton; }

// Every text in the tables goes into JSON as it is.
constexpr bool Plain(std::string_view text)
{
    // Quotes, backslashes and control characters would need escaping in a JSON string. Characters
    // beyond ASCII are refused too, and an empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// Checks only the texts listed here: a further table text handed to Quoted needs its own Plain
// call in this function.
constexpr bool TablesArePlain()
{
    bool plain = Plain(kWindowCaption);
    for (const RunField& field : kRunFields)
        plain = plain && Plain(field.defaultText);
    ForEachControl([&plain](const LayoutControl& control) {
        plain = plain && Plain(control.name) && Plain(control.text) && Plain(SpokenName(control));
    });
    for (const NamedRegime& regime : kNamedRegimes) {
        plain = plain && Plain(regime.name) && Plain(regime.behaviour);
        for (const std::string_view text : regime.texts)
            plain = plain && Plain(text);
    }
    return plain;
}
// An unsuitable text in a table stops the build here, before it can break the JSON.
static_assert(TablesArePlain());

std::string_view KindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::kLabel:
        return "label";
    case ControlKind::kPlotArea:
        return "plotArea";
    case ControlKind::kField:
        return "field";
    case ControlKind::kOmegaReadout:
        return "omegaReadout";
    case ControlKind::kThetaReadout:
        return "thetaReadout";
    case ControlKind::kRunButton:
        return "runButton";
    case ControlKind::kClearButton:
        return "clearButton";
    case ControlKind::kExitButton:
        return "exitButton";
    case ControlKind::kProgressBar:
        return "progressBar";
    }
    // Reached only by a value that no case lists; LayoutJson would then write an empty kind.
    return {};
}

std::string_view FlowName(TextFlow flow)
{
    switch (flow) {
    case TextFlow::kLine:
        return "line";
    case TextFlow::kWrapped:
        return "wrapped";
    case TextFlow::kCentred:
        return "centred";
    }
    return {};
}

// Adds the quotes and escapes nothing, so the text must already satisfy Plain.
std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted += text;
    quoted += '"';
    return quoted;
}

// The result carries its JSON quotes already: red 255, green 128, blue 0 gives "rgb(255, 128, 0)",
// quotes included.
std::string CssColor(Rgb color)
{
    return Quoted("rgb(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", " +
                  std::to_string(color.blue) + ")");
}

// What the control shows before any run.
std::string StartingText(const LayoutControl& control)
{
    // The two readouts take their text from ReadoutText with an empty value, not from the layout
    // table.
    const bool readout = control.kind == ControlKind::kOmegaReadout || control.kind == ControlKind::kThetaReadout;
    return readout ? ReadoutText("") : std::string(control.text);
}

// Text that reads back as the same double (the table's are short anyway);
// Emscripten's library has no to_chars for doubles.
std::string Number(double value)
{
    // 17 significant digits identify any double, so 0.1 becomes 0.10000000000000001 and 0.5 stays
    // 0.5. The longest results have 24 characters, which leaves room for the terminator. The value
    // must be finite, as JSON has no infinity or NaN.
    std::array<char, 32> text{};
    const int length = std::snprintf(text.data(), text.size(), "%.17g", value);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string FieldsJson()
{
    std::string json = "[";
    for (int field = 0; field < kFieldCount; ++field) {
        // A size above 1 means that an entry already follows the opening bracket.
        if (json.size() > 1)
            json += ",";
        json += "{\"control\":" + Quoted(ControlOfField(field)) +
                ",\"defaultText\":" + Quoted(kRunFields[static_cast<std::size_t>(field)].defaultText) + "}";
    }
    return json + "]";
}

std::string LayoutJson()
{
    std::string controls;
    // Counts only the controls that take focus, in ForEachControl's order; the others get 0. A
    // field, a label and a button, where the first and last take focus, get 1, 0 and 2.
    int tabIndex = 0;
    ForEachControl([&](const LayoutControl& control) {
        if (!OnPage(control.kind))
            return;
        if (!controls.empty())
            controls += ",";
        const PixelBox& box = control.box;
        controls += "{\"name\":" + Quoted(control.name) + ",\"kind\":" + Quoted(KindName(control.kind)) +
                    ",\"left\":" + std::to_string(box.left) + ",\"top\":" + std::to_string(box.top) +
                    ",\"width\":" + std::to_string(box.width) + ",\"height\":" + std::to_string(box.height) +
                    ",\"text\":" + Quoted(StartingText(control)) +
                    ",\"fontSize\":" + std::to_string(control.font.pixelSize) +
                    ",\"bold\":" + (control.font.bold ? "true" : "false") +
                    ",\"color\":" + (control.color ? CssColor(*control.color) : "null") +
                    ",\"flow\":" + Quoted(FlowName(control.flow)) +
                    ",\"tabIndex\":" + std::to_string(TakesFocus(control.kind) ? ++tabIndex : 0) +
                    ",\"spokenName\":" + Quoted(SpokenName(control)) + "}";
    });
    return "{\"caption\":" + Quoted(kWindowCaption) + ",\"width\":" + std::to_string(kClientWidth) +
           ",\"height\":" + std::to_string(kClientHeight) + ",\"background\":" + CssColor(kWindowColor) +
           ",\"controls\":[" + controls + "]}";
}

std::string CompanionJson()
{
    // Items joined with commas.
    const auto append = [](std::string& list, const std::string& item) {
        // The lists start empty, without their bracket, so emptiness marks the first item. The
        // brackets are added once a list is complete.
        if (!list.empty())
            list += ',';
        list += item;
    };
    std::string regimes;
    for (const NamedRegime& regime : kNamedRegimes) {
        std::string texts;
        for (const std::string_view text : regime.texts)
            append(texts, Quoted(text));
        append(regimes, std::string("{\"name\":") + Quoted(regime.name) + ",\"behaviour\":" + Quoted(regime.behaviour) +
                            ",\"texts\":[" + texts + "]}");
    }
    std::string speeds;
    for (const double speed : kReplaySpeeds)
        append(speeds, Number(speed));
    return std::string("{\"regimes\":[") + regimes + "],\"speeds\":[" + speeds +
           "],\"defaultSpeed\":" + Number(kDefaultReplaySpeed) +
           ",\"sliderSteps\":" + std::to_string(CompanionModel::kSliderSteps) + "}";
}

std::string CompanionViewJson(const CompanionModel& model, double swingWidth, double swingHeight, double chartWidth,
                              double chartHeight)
{
    // Without a shown step the JSON has null, which keeps that case apart from step 0.
    const std::optional<std::int32_t> step = model.ShownStep();
    return "{\"swing\":" + DrawingJson(model.Swing(swingWidth, swingHeight)) +
           ",\"theta\":" + DrawingJson(model.ThetaChart(chartWidth, chartHeight)) +
           ",\"omega\":" + DrawingJson(model.OmegaChart(chartWidth, chartHeight)) +
           ",\"status\":" + QuotedJson(model.Status()) +
           ",\"step\":" + (step ? std::to_string(*step) : std::string("null")) +
           ",\"replayable\":" + (model.Replayable() ? "true" : "false") +
           ",\"playing\":" + (model.Clock().Playing() ? "true" : "false") +
           ",\"slider\":" + std::to_string(model.SliderPosition()) + ",\"speed\":" + Number(model.Clock().Speed()) +
           "}";
}

}  // namespace pendulum
