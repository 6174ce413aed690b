#pragma once

// MPFR as the oracle of the correctly rounded sine and cosine: the value at
// a 64-bit significand, rounded to nearest, is the unique correct answer.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>

#include "pendulum/sim/extended.h"
#include "tests/support/extended_text.h"

namespace pendulum {

class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
    ~Mpfr() { mpfr_clear(value_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// The extended value of an MPFR number with a 64-bit significand, read as
// significand and exponent, not as a long double, which is another format
// off x86.
inline Extended ExtendedOf(mpfr_ptr value)
{
    const bool negative = mpfr_signbit(value) != 0;
    if (mpfr_zero_p(value))
        return negative ? -Extended(0) : Extended(0);
    const mpfr_exp_t exponent = mpfr_get_exp(value);  // value = m 2^exponent, 1/2 <= |m| < 1
    Mpfr scaled(64);
    mpfr_abs(scaled.get(), value, MPFR_RNDN);
    mpfr_mul_2si(scaled.get(), scaled.get(), 64 - exponent, MPFR_RNDN);
    static_assert(sizeof(unsigned long) == 8, "mpfr_get_ui must hold the 64-bit significand");
    return ExtendedFromParts(negative, mpfr_get_ui(scaled.get(), MPFR_RNDN), static_cast<int>(exponent) - 64);
}

inline Extended OracleSineOrCosine(double x, bool sine)
{
    if (!(std::fabs(x) < 0x1p63))
        return 0;
    Mpfr value(64);
    mpfr_set_d(value.get(), x, MPFR_RNDN);
    if (sine)
        mpfr_sin(value.get(), value.get(), MPFR_RNDN);
    else
        mpfr_cos(value.get(), value.get(), MPFR_RNDN);
    return ExtendedOf(value.get());
}

// Compares the ten bytes of the format, so that -0 and +0 differ.
inline bool SameBits(Extended a, Extended b) { return BitsOf(a) == BitsOf(b); }

// Counts the arguments where a routine and the oracle differ, and shows the
// first few.
struct Mismatches {
    int count = 0;

    void Check(double x, bool sine, Extended got)
    {
        const Extended want = OracleSineOrCosine(x, sine);
        if (SameBits(got, want))
            return;
        if (++count <= 5)
            ADD_FAILURE() << (sine ? "sin(" : "cos(") << std::hexfloat << x << ") = " << ExtendedText(got) << ", want "
                          << ExtendedText(want);
    }
};

}  // namespace pendulum
