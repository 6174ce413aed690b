#pragma once

// What the periodic-orbit commands share: their options as the study
// library's, the orbit they start from, and an orbit's columns and members
// in the outputs.

#include <QColor>
#include <QPointF>

#include <string>
#include <vector>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/terminal_progress.h"
#include "pendulum/study/periodic_orbit.h"

namespace pendulum {

OrbitOptions OrbitOptionsOf(const CommandArguments& arguments);

// The orbit a command starts from: Newton from --guess, or else from the
// attractor's point after --skip-periods; of --period, or else of the
// attractor's period detected over --periods. Throws OrbitError when the
// attractor has no period to take.
struct StartingOrbit {
    PeriodicOrbit orbit;
    OrbitPoint guess;
    bool guessGiven = false;
};
StartingOrbit FindStartingOrbit(const CommandArguments& arguments, const RunParameters& parameters,
                                const OrbitOptions& options);

// The CSV header's columns for an orbit, and an orbit's values for them:
// period,turns,stability,mu1,mu1i,mu2,mu2i (the multipliers' real and
// imaginary parts, the larger first).
inline constexpr const char* kOrbitColumns = "period,turns,stability,mu1,mu1i,mu2,mu2i";
void AppendOrbitColumns(std::string& row, const PeriodicOrbit& orbit);
// ",theta,omega\n" of one of its points.
void AppendPointColumns(std::string& row, const OrbitPoint& point);

// The JSON summary's members for an orbit: period, turns, rotation,
// stability, multipliers ([re, im] pairs), multiplierProduct,
// continuousProduct (e^(-kT/q)), residual, iterations.
std::string OrbitMembers(const PeriodicOrbit& orbit, const RunParameters& parameters);
// The same as one JSON object, with its points.
std::string OrbitObject(const PeriodicOrbit& orbit, const RunParameters& parameters);
std::string GuessMembers(const StartingOrbit& start);

// The figures' colour for a branch or a period, from the class colours.
QColor SeriesColor(std::size_t index);

}  // namespace pendulum
