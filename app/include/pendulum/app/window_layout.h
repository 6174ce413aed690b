#pragma once

// The main window's layout: its size and caption, and every control with its
// name, kind, box, text, font, colour and place in the tab order. The one
// table that the desktop window builds itself from and that the page gets
// from its module. Fields are named as the field table names them, which
// gives their default texts and the order they are read in.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pendulum/plot/colors.h"
#include "pendulum/sim/plot_area.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {

// The client area at 96 dots per inch, as the headless tool draws on it:
// large enough for the plotting area, the fields and their labels, the
// read-outs, the buttons and the credit lines. The window and the tool draw
// with the same coordinates, so both put every pixel of a run in the same
// place.
inline constexpr std::int32_t kClientWidth = 1024;
inline constexpr std::int32_t kClientHeight = 742;

// The window's outer box, frame included, at the screen's top left: the
// window's own surface has this size, and the client area takes what the
// window manager's frame leaves of it.
inline constexpr PixelBox kOuterBox{-4, -4, 1032, 776};

namespace layout_detail {

inline constexpr std::string_view kCaptionStart = "Davodure voridiruv";
inline constexpr std::size_t kCaptionGap = 87;
inline constexpr std::string_view kCaptionEnd = "ver_1_1a - initiation steps can be eventualy ommited";

inline constexpr auto kCaptionCharacters = [] {
    std::array<char, kCaptionStart.size() + kCaptionGap + kCaptionEnd.size()> characters{};
    auto end = std::copy(kCaptionStart.begin(), kCaptionStart.end(), characters.begin());
    end = std::fill_n(end, kCaptionGap, ' ');
    std::copy(kCaptionEnd.begin(), kCaptionEnd.end(), end);
    return characters;
}();

}  // namespace layout_detail

// The window's caption: the stored layout pads its two parts apart with
// blanks.
inline constexpr std::string_view kWindowCaption{layout_detail::kCaptionCharacters.data(),
                                                 layout_detail::kCaptionCharacters.size()};

enum class ControlKind : std::uint8_t {
    kLabel,     // text painted on the window's own surface
    kPlotArea,  // painted on the surface too: filled, with a 1-pixel border
    kField,     // an edit field of the field table
    kOmegaReadout,
    kThetaReadout,
    kRunButton,
    kClearButton,
    kExitButton,
    kProgressBar,
};

// Labels and the plotting area are painted on the window's surface; every
// other control is a widget of its own.
constexpr bool IsWidget(ControlKind kind) { return kind != ControlKind::kLabel && kind != ControlKind::kPlotArea; }
constexpr bool TakesFocus(ControlKind kind) { return IsWidget(kind) && kind != ControlKind::kProgressBar; }

// How a label's text sits in its box.
enum class TextFlow : std::uint8_t {
    kLine,     // one line; the box grows to the text
    kWrapped,  // wrapped at the box's width; the box grows down to the text
    kCentred,  // wrapped in the box as laid out, centred between its top and bottom
};

struct LayoutFont {
    std::int32_t pixelSize = 0;
    bool bold = false;
};

inline constexpr LayoutFont kWindowFont{11, false};
inline constexpr LayoutFont kBoldFont{11, true};
inline constexpr LayoutFont kTitleFont{13, false};
inline constexpr LayoutFont kButtonFont{15, false};

// The label right of a field or a read-out that says what it holds.
struct LayoutCaption {
    std::string_view name;
    PixelBox box;
    std::string_view text;
};

inline constexpr std::int32_t kNoTab = -1;

struct LayoutControl {
    // The window's name for it, and its element's id in the page but for
    // the plotting area and the progress bar, which the page names by kind.
    std::string_view name;
    ControlKind kind;
    // A field's row of the field table, by its option name.
    std::string_view field;
    PixelBox box;
    std::string_view text;  // a label's or a button's; a field's default text is in the field table
    LayoutFont font;
    std::optional<Rgb> color;  // a label's or a button's text, the plotting area's fill; none: the style's
    TextFlow flow;             // a label's
    // The place in the tab order, as the stored layout numbers it: the
    // progress bar has one though it never takes focus. Widgets are created
    // in this order.
    std::int32_t tabOrder;
    LayoutCaption caption;
    // What a screen reader says for it where the caption's text is not in
    // the right words.
    std::string_view spokenName;
};

namespace layout_detail {

constexpr LayoutControl Label(std::string_view name, PixelBox box, std::string_view text, LayoutFont font, Rgb color,
                              TextFlow flow)
{
    return {name, ControlKind::kLabel, {}, box, text, font, color, flow, kNoTab, {}, {}};
}

constexpr LayoutControl PlotArea(std::string_view name)
{
    return {name, ControlKind::kPlotArea, {}, kPlotArea, {}, kWindowFont, kPlotAreaColor, {}, kNoTab, {}, {}};
}

constexpr LayoutControl Field(std::string_view name, std::string_view field, PixelBox box, std::int32_t tabOrder,
                              LayoutCaption caption, std::string_view spokenName = {})
{
    return {name, ControlKind::kField, field, box, {}, kWindowFont, {}, {}, tabOrder, caption, spokenName};
}

constexpr LayoutControl ReadoutField(ControlKind kind, std::string_view name, PixelBox box, std::int32_t tabOrder,
                                     LayoutCaption caption)
{
    return {name, kind, {}, box, {}, kBoldFont, {}, {}, tabOrder, caption, {}};
}

constexpr LayoutControl Button(ControlKind kind, std::string_view name, PixelBox box, std::string_view text,
                               std::int32_t tabOrder, std::optional<Rgb> color = {})
{
    return {name, kind, {}, box, text, kButtonFont, color, {}, tabOrder, {}, {}};
}

constexpr LayoutControl ProgressBar(std::string_view name, PixelBox box, std::int32_t tabOrder)
{
    return {name, ControlKind::kProgressBar, {}, box, {}, kWindowFont, {}, {}, tabOrder, {}, {}};
}

}  // namespace layout_detail

// The rows in the order the window paints its surface: each row's caption,
// then the row's label or plotting area. Overlapping labels paint over each
// other in this order.
inline constexpr auto kWindowLayout = [] {
    using namespace layout_detail;
    return std::array{
        Field("Edit7", "start-omega", {784, 56, 73, 21}, 12, {"Label3", {866, 56, 134, 13}, "starting value of omega"}),
        Field("Edit2", "plot-rate", {784, 120, 73, 21}, 1,
              {"Label7", {866, 118, 137, 13}, "repetition rate of ploting"}, "repetition rate of plotting"),
        Field("Edit3", "start-theta", {784, 24, 73, 21}, 2, {"Label9", {866, 24, 126, 13}, "starting value of theta"}),
        Field("Edit4", "quality-factor", {784, 152, 73, 21}, 3,
              {"Label10", {866, 152, 147, 13}, "quality factor (1/dumping)"}, "quality factor"),
        ReadoutField(ControlKind::kThetaReadout, "MaskEdit3", {784, 542, 73, 21}, 8,
                     {"Label11", {866, 548, 76, 13}, "running theta"}),
        ReadoutField(ControlKind::kOmegaReadout, "MaskEdit2", {784, 568, 73, 21}, 7,
                     {"Label14", {866, 568, 84, 13}, "running omega"}),
        PlotArea("Shape22"),
        Label("Label16", {184, 5, 406, 16}, "2-D phase space of the dumped - enforced pendulum: omega vs. theta",
              kTitleFont, kTitleColor, TextFlow::kLine),
        Field("Edit10", "force-amplitude", {784, 184, 73, 21}, 6, {"Label17", {866, 184, 88, 13}, "force amplitude"}),
        Label("Label1", {8, 696, 640, 25},
              "Time step 0.0001, semi-implicit Euler steps in 80-bit arithmetic; every sampled state is one pixel.",
              kWindowFont, kCreditColor, TextFlow::kCentred),
        Label("Label23", {8, 688, 496, 13}, "Phase portrait of a damped, periodically driven pendulum.", kWindowFont,
              kCreditColor, TextFlow::kWrapped),
        Field("Edit6", "step-count", {784, 216, 73, 21}, 10, {"Label25", {866, 216, 95, 13}, "Number of Steps"},
              "number of steps"),
        Field("Edit1", "drive-frequency", {784, 88, 73, 21}, 0, {"Label2", {866, 88, 90, 13}, "force frequency"}),
        Field("Edit8", "omitted-steps", {784, 248, 73, 21}, 13,
              {"Label4", {866, 248, 130, 13}, "No. first steps ommited"}, "number of first steps omitted"),
        Field("Edit5", "vertical-scale", {784, 280, 73, 21}, 14,
              {"Label5", {866, 280, 103, 13}, "vertical axis scale"}),
        Button(ControlKind::kRunButton, "Button3", {784, 600, 113, 25}, "Run", 4, kBlack),
        Button(ControlKind::kExitButton, "Button4", {904, 632, 97, 25}, "Exit", 5),
        Button(ControlKind::kClearButton, "Button5", {784, 632, 113, 25}, "Clear", 9),
        // Under the plotting area, as wide as it.
        ProgressBar("ProgressBar1", {kPlotArea.left, 648, kPlotArea.width, 9}, 11),
    };
}();

// A row's caption as a label of its own.
constexpr LayoutControl CaptionLabel(const LayoutControl& row)
{
    return layout_detail::Label(row.caption.name, row.caption.box, row.caption.text, kBoldFont, kCaptionColor,
                                TextFlow::kLine);
}

constexpr std::string_view SpokenName(const LayoutControl& row)
{
    return row.spokenName.empty() ? row.caption.text : row.spokenName;
}

inline constexpr std::size_t kWidgetCount = static_cast<std::size_t>(std::count_if(
    kWindowLayout.begin(), kWindowLayout.end(), [](const LayoutControl& row) { return IsWidget(row.kind); }));

constexpr std::array<const LayoutControl*, kWidgetCount> WidgetsInTabOrder()
{
    std::array<const LayoutControl*, kWidgetCount> widgets{};
    auto end = widgets.begin();
    for (const LayoutControl& row : kWindowLayout) {
        if (IsWidget(row.kind))
            *end++ = &row;
    }
    std::sort(widgets.begin(), widgets.end(),
              [](const LayoutControl* a, const LayoutControl* b) { return a->tabOrder < b->tabOrder; });
    return widgets;
}

// Every control in the order the window creates it: the surface's labels and
// the plotting area in the table's order, captions included, then the
// widgets in tab order.
template <class Visit>
constexpr void ForEachControl(Visit&& visit)
{
    for (const LayoutControl& row : kWindowLayout) {
        if (!row.caption.name.empty())
            visit(CaptionLabel(row));
        if (!IsWidget(row.kind))
            visit(row);
    }
    for (const LayoutControl* widget : WidgetsInTabOrder())
        visit(*widget);
}

// The field an edit field of the window shows, by its reading index.
constexpr std::optional<int> FieldOfControl(std::string_view control)
{
    for (const LayoutControl& row : kWindowLayout) {
        if (row.kind == ControlKind::kField && row.name == control)
            return FieldNamed(row.field);
    }
    return std::nullopt;
}

// The window's edit field of a field of the field table.
constexpr std::string_view ControlOfField(int field)
{
    for (const LayoutControl& row : kWindowLayout) {
        if (row.kind == ControlKind::kField && FieldNamed(row.field) == field)
            return row.name;
    }
    return {};
}

}  // namespace pendulum
