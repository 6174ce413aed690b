#pragma once

// Sine and cosine of a stored double, correctly rounded to the 80-bit format:
// the extended value nearest the exact sine or cosine, ties to even. That is
// one answer per argument, so every correct implementation on every machine
// gives the same bits, and a chaotic run, which amplifies the last bit, stays
// reproducible. Both are built from integer arithmetic only (no x87
// transcendental instruction, nothing of libm), so the same code gives the
// same bits wherever the extended type is emulated. docs/sine-cosine.md
// proves the error bounds they rest on.

#include "extended.h"

namespace pendulum {

// For |x| >= 2^63 (and for infinities and NaN, which no state holds) both
// are 0, as the run defines them.
Extended Sin(double x);
Extended Cos(double x);

namespace detail {
// The exact path alone (320 bits, then 640 if those leave the rounding
// open), which the fast path hands over to when it cannot decide the
// rounding; for tests, which otherwise would hardly ever reach it.
Extended ExactSin(double x);
Extended ExactCos(double x);

// Which path gives the result for an argument: the rules for |x| < 2^-32 and
// |x| >= 2^63, the fast path, or the exact path after the fast one left the
// rounding open. For tests aimed at the fast path's limits.
enum class SineCosinePath { kDirect, kFast, kExact };
SineCosinePath PathOf(double x, bool sine);
}  // namespace detail

}  // namespace pendulum
