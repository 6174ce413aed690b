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

namespace detail {
// Steps first..last-1 of IntegrateSteps; returns the number of steps taken
// when the observer ends the loop, else -1.
template <class State, class Step, class Observe>
#if defined(__wasm__)
[[gnu::noinline]]
#endif
std::int64_t
IntegrateStepRange(State& state, std::int64_t first, std::int64_t last, Step& step, Observe& observe)
{
    for (std::int64_t i = first; i < last; ++i) {
        step(state);
        if constexpr (std::is_same_v<decltype(observe(i, state)), bool>) {
            if (!observe(i, static_cast<const State&>(state)))
                return i + 1;
        } else {
            observe(i, static_cast<const State&>(state));
        }
    }
    return -1;
}

// WebAssembly engines run a function in their baseline compiler first and
// use its optimized code from its next call on: a loop that stays in one
// call for a whole run would run baseline code to its end. There the steps go
// in ranges of this many, one call each.
inline constexpr std::int64_t kStepsPerCall = std::int64_t{1} << 12;
}  // namespace detail

// Steps the state up to `steps` times, calling observe(i, state) after step i
// (from 0). An observer that returns bool ends the loop by returning false.
// Returns the number of steps taken. An exception from either ends the loop
// at once, the state as reached.
template <class State, class Step, class Observe>
std::int64_t IntegrateSteps(State& state, std::int64_t steps, Step&& step, Observe&& observe)
{
    EnsureFloatEnvironment();
    std::int64_t first = 0;
#if defined(__wasm__)
    // The last range is a second call, not one more turn of the loop: the
    // linker's optimizer inlines a function called from one place.
    for (; steps - first > detail::kStepsPerCall; first += detail::kStepsPerCall) {
        const std::int64_t taken =
            detail::IntegrateStepRange(state, first, first + detail::kStepsPerCall, step, observe);
        if (taken >= 0)
            return taken;
    }
#endif
    const std::int64_t taken = detail::IntegrateStepRange(state, first, steps, step, observe);
    return taken >= 0 ? taken : steps;
}

}  // namespace pendulum
