#pragma once

// The inside of the sine and cosine, for the tests that hold them to the
// error bounds docs/sine-cosine.md derives: the exact path alone, and the
// fast path's value before it is rounded.

#include <cstdint>

#include "pendulum/sim/extended.h"

namespace pendulum::detail {

// The exact path (320 bits, then 640 if those leave the rounding open),
// which the fast path hands an argument to when it cannot decide the
// rounding; runs would hardly ever reach it otherwise.
Extended ExactSin(double x);
Extended ExactCos(double x);

// The fast path's approximation of sin x or cos x: (high * 2^64 + low) *
// 2^exponent with the top bit of high set, or none where the argument takes
// the rules for |x| < 2^-32 and |x| >= 2^63 or goes to the exact path at once.
// `decided` says whether the rounding test passed: no midpoint lies within
// band units of the low word. At the nodes the fast path tries a short
// polynomial first and the full one when that leaves the rounding open;
// `shortPolynomial` chooses which one to see (elsewhere both are the same).
struct FastApproximation {
    bool available = false;
    bool decided = false;
    bool negative = false;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    int exponent = 0;
    std::uint64_t band = 0;
};
FastApproximation FastApproximationOf(double x, bool sine, bool shortPolynomial = false);

}  // namespace pendulum::detail
