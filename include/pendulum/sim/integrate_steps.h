#pragma once

// The program's one stepping loop, in the shape of Boost.Odeint's integrate
// functions: a step function advances the state, and an observer sees the
// state after every step. The window's sampling, the Poincare section's
// crossings and the Lyapunov run's tangent map are observers on it, so the
// float environment, the step count and the order of step and observation
// live here alone. Step and observer are template parameters: the calls
// inline and nothing is allocated per step.

#include <cstdint>
#include <type_traits>

#include "pendulum/sim/extended.h"

namespace pendulum {

// Steps the state up to `steps` times, calling observe(i, state) after step i
// (from 0). An observer that returns bool ends the loop by returning false.
// Returns the number of steps taken. An exception from either ends the loop
// at once, the state as reached.
template <class State, class Step, class Observe>
std::int64_t IntegrateSteps(State& state, std::int64_t steps, Step&& step, Observe&& observe)
{
    EnsureFloatEnvironment();
    for (std::int64_t i = 0; i < steps; ++i) {
        step(state);
        if constexpr (std::is_same_v<decltype(observe(i, state)), bool>) {
            if (!observe(i, static_cast<const State&>(state)))
                return i + 1;
        } else {
            observe(i, static_cast<const State&>(state));
        }
    }
    return steps;
}

}  // namespace pendulum
