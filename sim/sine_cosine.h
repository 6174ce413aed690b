#pragma once

// Sine and cosine of a stored double, correctly rounded to the 80-bit format:
// the extended value nearest the exact sine or cosine, ties to even. That is
// one answer per argument, so every correct implementation on every machine
// gives the same bits, and a chaotic run, which amplifies the last bit, stays
// reproducible. Both are built from integer arithmetic only (no x87
// transcendental instruction, nothing of libm), so the same code gives the
// same bits wherever the extended type is emulated.

#include "extended.h"

namespace pendulum {

// For |x| >= 2^63 (and for infinities and NaN, which no state holds) both
// are 0, as the run defines them.
Extended Sin(double x);
Extended Cos(double x);

namespace detail {
// The slow exact path alone (320-bit arithmetic), which the fast path hands
// over to when it cannot decide the rounding; for tests, which otherwise
// would hardly ever reach it.
Extended ExactSin(double x);
Extended ExactCos(double x);
}  // namespace detail

}  // namespace pendulum
