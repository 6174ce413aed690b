#pragma once

// The nine fields of a run in the order they are read: the one table that
// the core's defaults and reading, the front ends' fields, the tool's
// options and help, and the sweeps all take them from.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pendulum/sim/run_parameters.h"

namespace pendulum {

struct RunField {
    std::string_view option;       // the tool's option, without "--", and the field's name everywhere
    std::string_view defaultText;  // what the field holds at start
    std::string_view description;  // for help texts and axis titles
    // What the number means in the equation of motion, and its unit, for
    // the help of programs (time in units where a small swing's angular
    // frequency is 1).
    std::string_view unit;
    // The RunParameters member the text goes to: a real one, or else an
    // integer one (the two step counts).
    double RunParameters::*real;
    std::int32_t RunParameters::*integer;

    constexpr bool IsReal() const { return real != nullptr; }
};

inline constexpr std::array<RunField, kFieldCount> kRunFields = {{
    {"start-theta", "1", "starting value of theta", "the angle from the bottom at t = 0, in radians",
     &RunParameters::startTheta, nullptr},
    {"start-omega", "1", "starting value of omega",
     "the angular velocity d theta/dt at t = 0, in radians per unit of time", &RunParameters::startOmega, nullptr},
    {"drive-frequency", "0.6666666", "force frequency",
     "the drive's angular frequency, in radians per unit of time (2 pi over the drive period)",
     &RunParameters::driveFrequency, nullptr},
    {"plot-rate", "1000", "repetition rate of plotting",
     "how often a step is sampled: about twice this many samples per drive period", &RunParameters::plotRate, nullptr},
    {"quality-factor", "2.00", "quality factor (1/damping)", "q: the damping term of the equation is omega/q",
     &RunParameters::qualityFactor, nullptr},
    {"force-amplitude", "1.5", "force amplitude",
     "A, the drive torque's amplitude over the moment of inertia, in units of the small swings' angular frequency "
     "squared",
     &RunParameters::forceAmplitude, nullptr},
    {"step-count", "2000000", "number of steps", "steps of dt = 0.0001 units of time, from t = 0", nullptr,
     &RunParameters::stepCount},
    {"omitted-steps", "355000", "number of first steps omitted", "steps at the start that are not sampled", nullptr,
     &RunParameters::omittedSteps},
    {"vertical-scale", "1", "vertical axis scale", "a factor on the omega axis of the window's picture",
     &RunParameters::verticalScale, nullptr},
}};

// The field with this option name (without "--"), by its reading index.
constexpr std::optional<int> FieldNamed(std::string_view option)
{
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        if (kRunFields[field].option == option)
            return static_cast<int>(field);
    }
    return std::nullopt;
}

}  // namespace pendulum
