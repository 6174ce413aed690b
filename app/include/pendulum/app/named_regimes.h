#pragma once

// Texts for the nine fields that show the driven pendulum's best-known
// behaviours at the default drive (f = 0.6666666, q = 2, start (1, 1)): the
// one table the window's companion view, the page and the test that checks
// each behaviour with the Poincare section all read.

#include <array>
#include <string_view>

#include "pendulum/sim/run_fields.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

struct NamedRegime {
    std::string_view name;
    std::string_view behaviour;  // one line on what the phase plot shows
    // What the section of the plotted part of the run finds: the period in
    // drive periods (0: none, chaos) and whether the pendulum turns over the
    // top.
    int period;
    bool running;
    // In reading order, as FieldTexts.
    std::array<std::string_view, kFieldCount> texts;
};

namespace regime_detail {

constexpr std::array<std::string_view, kFieldCount> DefaultTexts()
{
    std::array<std::string_view, kFieldCount> texts{};
    for (std::size_t field = 0; field < kRunFields.size(); ++field)
        texts[field] = kRunFields[field].defaultText;
    return texts;
}

// The field table's default texts with the force amplitude changed, over a
// run whose first half, 16 drive periods, lets the transient die out before
// anything is plotted; the second half draws the orbit about 16 times.
constexpr std::array<std::string_view, kFieldCount> SettledRun(std::string_view forceAmplitude)
{
    std::array<std::string_view, kFieldCount> texts = DefaultTexts();
    texts[*FieldNamed("force-amplitude")] = forceAmplitude;
    texts[*FieldNamed("step-count")] = "3000000";
    texts[*FieldNamed("omitted-steps")] = "1500000";
    return texts;
}

}  // namespace regime_detail

// Found with `pendulum-plot sweep` and `map` on the exact step: each
// amplitude lies inside its window of the bifurcation diagram, away from its
// edges, where the orbit has settled within the omitted steps.
inline constexpr std::array<NamedRegime, 6> kNamedRegimes = {{
    {"Period one", "swings to and fro once every drive period", 1, false, regime_detail::SettledRun("0.9")},
    {"Period two", "turns over the top in a cycle of two drive periods", 2, true, regime_detail::SettledRun("1.44")},
    {"Period three", "turns over the top in a cycle of three drive periods", 3, true, regime_detail::SettledRun("1.1")},
    {"Period four", "the cycle doubled once more: four drive periods", 4, true, regime_detail::SettledRun("1.466")},
    {"Chaos", "never repeats: the strange attractor of the default texts", 0, true, regime_detail::DefaultTexts()},
    {"Running over the top", "turns over the top once every drive period", 1, true, regime_detail::SettledRun("1.35")},
}};

// The regime's texts as the fields take them.
FieldTexts RegimeFieldTexts(const NamedRegime& regime);

}  // namespace pendulum
