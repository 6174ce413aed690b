#pragma once

// Every colour the window, the page, the phase plot and the study figures
// show, named once: by its look first, then by what it is used for. The
// desktop converts them for Qt, the page gets the window's from the module.

#include <array>
#include <cstdint>

namespace pendulum {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kGray{128, 128, 128};
inline constexpr Rgb kMoneyGreen{192, 220, 192};

// The window: its background and the texts painted on it.
inline constexpr Rgb kWindowColor = kMaroon;
inline constexpr Rgb kCaptionColor = kYellow;
inline constexpr Rgb kTitleColor = kMoneyGreen;
inline constexpr Rgb kCreditColor = kGray;

// The plotting area, and what a run draws on it: the frame's axes and ticks,
// its labels in cells of the area's colour, and the sampled points.
inline constexpr Rgb kPlotAreaColor = kYellow;
inline constexpr Rgb kPlotBorderColor = kBlack;
inline constexpr Rgb kAxisColor = kRed;
inline constexpr Rgb kPlotTextColor = kBlack;
inline constexpr Rgb kPointColor = kBlack;

// The study figures: lines and dots in ink, the last value of a line marked,
// the legend on white that lets a little of the cells show through.
inline constexpr Rgb kFigureBackground = kWhite;
inline constexpr Rgb kFigureLineColor = kBlack;
inline constexpr Rgb kFigureInk{0, 0, 160};
inline constexpr Rgb kFigureMark{200, 30, 30};
inline constexpr Rgb kLegendBackground = kWhite;
// Periodic orbits: branches in the class colours below, a stable stretch
// solid and an unstable one dashed, each fold and doubling marked; what they
// are drawn over (a sweep's points, a chaotic attractor's cloud) in grey; a
// curve of folds or doublings over a map in black.
inline constexpr Rgb kFigureBackdrop{185, 185, 185};
inline constexpr Rgb kFoldColor = kBlack;
inline constexpr Rgb kDoublingColor = kFigureMark;
inline constexpr Rgb kCurveColor = kBlack;
inline constexpr std::uint8_t kLegendOpacity = 230;

// The companion view: the pendulum on a light ground, its arm and bob in the
// window's colours, the drive's torque, and the strip charts' traces with
// the section's instants in the axes' red.
inline constexpr Rgb kCompanionBackground = kWhite;
inline constexpr Rgb kCompanionInk = kBlack;
inline constexpr Rgb kCompanionGrid{210, 210, 210};
inline constexpr Rgb kArmColor{64, 64, 64};
inline constexpr Rgb kBobColor = kMaroon;
inline constexpr Rgb kDriveColor{0, 112, 192};
inline constexpr Rgb kThetaTraceColor = kFigureInk;
inline constexpr Rgb kOmegaTraceColor{0, 120, 60};
inline constexpr Rgb kSectionMarkColor = kAxisColor;

// Maps and basins: distinct colours for up to ten classes or attractors, then
// repeated; chaos dark, a failed run white.
inline constexpr std::array<Rgb, 10> kClassColors{{
    {31, 119, 180},
    {255, 127, 14},
    {44, 160, 44},
    {148, 103, 189},
    {23, 190, 207},
    {188, 189, 34},
    {140, 86, 75},
    {227, 119, 194},
    {127, 127, 127},
    {214, 39, 40},
}};
inline constexpr Rgb kChaosColor{20, 20, 20};
inline constexpr Rgb kFailedColor = kWhite;

}  // namespace pendulum
