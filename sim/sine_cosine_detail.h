#pragma once

// The inside of the sine and cosine, for the tests that hold them to the
// error bounds docs/sine-cosine.md derives: the exact path alone, and the
// fast path's value before it is rounded.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pendulum/sim/extended.h"

namespace pendulum::detail {

// The exact path (320 bits, then 640, then twice as many each time until the
// rounding is decided), which the fast path hands an argument to when it
// cannot decide the rounding; runs would hardly ever reach it otherwise.
Extended ExactSin(double x);
Extended ExactCos(double x);

// The exact path with every stage's margin widened by extraMarginBits, so
// that stages which would decide leave the rounding to the next: with enough
// extra bits only the growing stages, at 1,280 bits and beyond, decide.
Extended ExactSineOrCosineWithWiderMargins(double x, bool sine, int extraMarginBits);

// pi/2 as the growing stages compute it: one word above the binary point and
// `words` below, most significant first.
std::vector<std::uint64_t> HalfPiWords(std::size_t words);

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
