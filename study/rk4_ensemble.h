#pragma once

// Trajectories of the fixed-step Runge-Kutta integrator side by side, as
// many to a vector register as the processor holds (Highway picks the
// widest instruction set at run time): the same additions and
// multiplications as Boost.Odeint's runge_kutta4 on DrivenPendulum, lane by
// lane, with the study's sine (study/double_sine_cosine-inl.h). A lane's
// bits depend on its own trajectory alone: not on its neighbours, the lane
// it sits in, the vector width or the instruction set.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pendulum {

// One array per quantity, each of `count` lanes: a multiple of the chosen
// vector width, the lanes past the trajectories filled with copies of one.
struct Rk4Lanes {
    std::size_t count = 0;
    int stepsPerPeriod = 0;
    std::vector<double> theta;
    std::vector<double> omega;
    std::vector<double> inverseQ;
    std::vector<double> amplitude;
    // A drive period's step, which divides it into stepsPerPeriod.
    std::vector<double> step;
    // The drive's cosines at the half steps of a drive period from a section
    // that the next steps meet, a window on the period: cosines[k * count +
    // lane] is half step 2 windowFirstStep + k, for the window's steps and
    // the half step that ends its last (at the period's end, the next
    // period's first). The whole period where that fits in little memory,
    // otherwise a stretch of it at a time.
    std::vector<double> cosines;
    std::size_t windowFirstStep = 0;
    // To the first section: approachSteps (a whole number) steps of
    // approachStep, the drive cos(phase0 + frequency t) computed at each
    // stage.
    std::vector<double> approachStep;
    std::vector<double> approachSteps;
    std::vector<double> phase0;
    std::vector<double> frequency;
};

// The vector width of the instruction set the next calls will use, in
// doubles: Rk4Lanes::count must be a multiple of it.
std::size_t Rk4LaneWidth();

// Integrates every lane over the steps firstStep..endStep-1 (whole numbers)
// of its way to its first section: lanes with fewer approach steps than
// others stop at their own count. A way in pieces gives the bits of the way
// at once.
void ApproachFirstSection(Rk4Lanes& lanes, double firstStep, double endStep);

// Integrates every lane over the steps firstStep..endStep-1 of a drive
// period from a section, which the cosines' window must hold. A period in
// pieces gives the bits of the period at once.
void AdvanceDrivePeriod(Rk4Lanes& lanes, std::size_t firstStep, std::size_t endStep);

// For the test that runs every instruction set: those compiled in that this
// processor has (Highway's target bits), and the one the calls above use.
std::vector<std::int64_t> AvailableVectorTargets();
const char* ChosenVectorTargetName();

}  // namespace pendulum
