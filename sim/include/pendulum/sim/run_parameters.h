#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/text_conversion.h"

namespace pendulum {

// The integration time step dt: the double nearest 0.0001.
inline constexpr double kTimeStep = 0.0001;
// Pi as the run uses it in the plot interval and the angle wrap: the double
// nearest 3.141592654, deliberately not M_PI.
inline constexpr double kPiRun = 3.141592654;
// Added once to the starting omega so that a pendulum started at rest moves.
inline constexpr Extended kOmegaNudge = 0.00001_ext;

// The nine values of one run, in the order the fields are read.
struct RunParameters {
    double startTheta = 0;
    double startOmega = 0;
    double driveFrequency = 0;
    double plotRate = 0;
    double qualityFactor = 0;
    double forceAmplitude = 0;
    std::int32_t stepCount = 0;
    std::int32_t omittedSteps = 0;
    double verticalScale = 0;
};

inline constexpr int kFieldCount = 9;

// The nine field texts in reading order: start theta, start omega, drive
// frequency, plot rate, quality factor, force amplitude, step count, omitted
// steps, vertical scale.
using FieldTexts = std::array<std::string, kFieldCount>;

// The texts the fields hold at start, in reading order.
FieldTexts DefaultFieldTexts();

// Converts the texts one after another and stops at the first that fails,
// with that failure; later texts are not looked at.
RunParameters ReadRunParameters(const FieldTexts& texts, std::string_view decimalSeparator = kDefaultDecimalSeparator);

// Steps between two plotted points: pi / (dt * f * r) rounded, computed
// through three stored doubles. Throws EZeroDivide, EInvalidOp or EOverflow.
std::int32_t ComputePlotInterval(const RunParameters& parameters);

struct PlotSchedule {
    std::int32_t plotInterval = 0;
    std::int32_t nextPlotStep = 0;
    std::int32_t omittedSteps = 0;
};

PlotSchedule MakePlotSchedule(const RunParameters& parameters);

}  // namespace pendulum
