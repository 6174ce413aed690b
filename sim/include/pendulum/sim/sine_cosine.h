#pragma once

// Sine and cosine of a stored double, correctly rounded to the 80-bit format:
// the extended value nearest the exact sine or cosine, ties to even. That is
// one answer per argument, so every correct implementation on every machine
// gives the same bits, and a chaotic run, which amplifies the last bit, stays
// reproducible. Both are built from integer arithmetic only (no x87
// transcendental instruction, nothing of libm), so the same code gives the
// same bits wherever the extended type is emulated. docs/sine-cosine.md
// proves the error bounds they rest on.

#include "pendulum/sim/extended.h"

namespace pendulum {

// For |x| >= 2^63 (and for infinities and NaN, which no state holds) both
// are 0, as the run defines them.
Extended Sin(double x);
Extended Cos(double x);

}  // namespace pendulum
