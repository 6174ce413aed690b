// Sine and cosine against MPFR at a 64-bit significand, rounding to nearest:
// the correctly rounded value is unique, so every case must match bit for
// bit, on the fast path (Sin, Cos) and on the exact path it falls back to.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sim/sine_cosine.h"
#include "tests/support/extended_text.h"

namespace pendulum {
namespace {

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

Extended Oracle(double x, bool sine)
{
    if (!(std::fabs(x) < 0x1p63))
        return 0;
    Mpfr value(64);
    mpfr_set_d(value.get(), x, MPFR_RNDN);
    if (sine)
        mpfr_sin(value.get(), value.get(), MPFR_RNDN);
    else
        mpfr_cos(value.get(), value.get(), MPFR_RNDN);
    // Read out as significand and exponent, not as a long double, which is
    // another format off x86.
    const bool negative = mpfr_signbit(value.get()) != 0;
    if (mpfr_zero_p(value.get()))
        return negative ? -Extended(0) : Extended(0);
    const mpfr_exp_t exponent = mpfr_get_exp(value.get());  // value = m 2^exponent, 1/2 <= |m| < 1
    mpfr_abs(value.get(), value.get(), MPFR_RNDN);
    mpfr_mul_2si(value.get(), value.get(), 64 - exponent, MPFR_RNDN);
    static_assert(sizeof(unsigned long) == 8, "mpfr_get_ui must hold the 64-bit significand");
    return ExtendedFromParts(negative, mpfr_get_ui(value.get(), MPFR_RNDN), static_cast<int>(exponent) - 64);
}

// Compares the ten bytes of the format, so that -0 and +0 differ.
bool SameBits(Extended a, Extended b) { return BitsOf(a) == BitsOf(b); }

// Counts mismatches of one path over many arguments and shows the first few.
struct Mismatches {
    int count = 0;

    void Check(double x, bool sine, Extended got)
    {
        const Extended want = Oracle(x, sine);
        if (SameBits(got, want))
            return;
        if (++count <= 5)
            ADD_FAILURE() << (sine ? "sin(" : "cos(") << std::hexfloat << x << ") = " << ExtendedText(got) << ", want " << ExtendedText(want);
    }

    void CheckBoth(double x, bool exactPathToo)
    {
        Check(x, true, Sin(x));
        Check(x, false, Cos(x));
        if (exactPathToo) {
            Check(x, true, detail::ExactSin(x));
            Check(x, false, detail::ExactCos(x));
        }
    }
};

double Neighbour(double x, int steps)
{
    for (; steps > 0; --steps)
        x = std::nextafter(x, INFINITY);
    for (; steps < 0; ++steps)
        x = std::nextafter(x, -INFINITY);
    return x;
}

TEST(SineCosineTest, SpecialArgumentsAndTheEdgesOfEachPath)
{
    const double cases[] = {
        0.0,
        -0.0,
        0x1p-1074,
        0x1p-1022,
        0x1.fffffffffffffp-1023,
        1e-300,
        // sin x = x and cos x = 1 end at 2^-32; 3 * 2^-31 puts x - x^3/6 on a
        // midpoint that only the fifth-order term decides.
        0x1p-33,
        0x1.fffffffffffffp-33,
        0x1p-32,
        0x1.0000000000001p-32,
        0x1p-31,
        3 * 0x1p-31,
        3 * 0x1p-32,
        // where the reduction starts, and the table's ends
        0x1.fffffffffffffp-10,
        0x1p-9,
        0x1.fffffffffffffp-8,
        0x1p-7,
        0x1.fffffffffffffp-2,
        0.5,
        M_PI_4,
        Neighbour(M_PI_4, 1),
        1.0,
        M_PI_2,
        M_PI,
        1.5 * M_PI,
        2 * M_PI,
        // the top of the range: the largest doubles below 2^63, and 2^62
        0x1p62,
        Neighbour(0x1p62, -1),
        0x1.8p62,
        0x1.fffffffffffffp62,
        0x1.ffffffffffffep62,
    };
    Mismatches mismatches;
    for (const double x : cases) {
        mismatches.CheckBoth(x, true);
        mismatches.CheckBoth(-x, true);
    }
    EXPECT_EQ(mismatches.count, 0);
    EXPECT_TRUE(BitsOf(Sin(-0.0)).signAndExponent == 0x8000);
}

TEST(SineCosineTest, ZeroFromTwoToThe63On)
{
    for (const double x : {0x1p63, -0x1p63, 0x1p64, 0x1.fffffffffffffp1023, double(INFINITY), double(NAN)}) {
        EXPECT_TRUE(Sin(x) == 0) << x;
        EXPECT_TRUE(Cos(x) == 0) << x;
    }
}

// The doubles nearest multiples of pi/2: where the reduction cancels most.
// Integers p of a continued-fraction convergent p/q of pi/2^(s+1) are the
// best such doubles (p * 2^s lies within 2^s/q of q * pi/2); a geometric
// scan of multiples adds ordinary ones up to 2^63.
std::vector<double> NearMultiplesOfHalfPi()
{
    std::vector<double> result;
    Mpfr pi(2000);
    Mpfr y(2000);
    Mpfr fraction(2000);
    for (int s = 0; s <= 10; ++s) {
        mpfr_const_pi(pi.get(), MPFR_RNDN);
        mpfr_div_2ui(y.get(), pi.get(), s + 1, MPFR_RNDN);
        std::uint64_t previous = 1, beforePrevious = 0;  // numerators of the last two convergents
        for (int term = 0; term < 60; ++term) {
            const std::uint64_t a = mpfr_get_ui(y.get(), MPFR_RNDZ);
            if (static_cast<long double>(a) * previous + beforePrevious >= 0x1p53L)
                break;
            const std::uint64_t p = a * previous + beforePrevious;
            beforePrevious = previous;
            previous = p;
            if (p > 0)
                result.push_back(std::ldexp(static_cast<double>(p), s));
            mpfr_frac(fraction.get(), y.get(), MPFR_RNDN);
            if (mpfr_zero_p(fraction.get()))
                break;
            mpfr_ui_div(y.get(), 1, fraction.get(), MPFR_RNDN);
        }
    }
    Mpfr multiple(400);
    for (double k = 1; k < 0x1p63; k = k * 1.37 + 1) {
        mpfr_const_pi(multiple.get(), MPFR_RNDN);
        mpfr_mul_d(multiple.get(), multiple.get(), std::floor(k), MPFR_RNDN);
        mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
        const double x = mpfr_get_d(multiple.get(), MPFR_RNDN);
        if (x < 0x1p63)
            result.push_back(x);
    }
    return result;
}

TEST(SineCosineTest, DoublesNearestMultiplesOfHalfPi)
{
    const std::vector<double> centres = NearMultiplesOfHalfPi();
    ASSERT_GT(centres.size(), 200u);
    Mismatches mismatches;
    for (const double centre : centres) {
        for (int step = -2; step <= 2; ++step) {
            const double x = Neighbour(centre, step);
            if (std::fabs(x) < 0x1p63) {
                mismatches.CheckBoth(x, true);
                mismatches.CheckBoth(-x, false);
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

// Random significands in every binade from 2^-40 (where sin x = x already
// holds) to 2^62, both signs; the exact path on every 64th argument.
TEST(SineCosineTest, SeededSweepOverEveryBinade)
{
    constexpr int kLowBinade = -40;
    constexpr int kHighBinade = 62;
    constexpr int kPerBinade = 20000;
    std::mt19937_64 random(20261216);
    Mismatches mismatches;
    for (int binade = kLowBinade; binade <= kHighBinade; ++binade) {
        for (int i = 0; i < kPerBinade; ++i) {
            const double significand = 1 + static_cast<double>(random() >> 11) * 0x1p-53;
            const double x = std::ldexp((random() & 1) != 0 ? -significand : significand, binade);
            mismatches.CheckBoth(x, i % 64 == 0);
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

// Where runs spend their time: angles up to a few thousand radians, phases
// of long runs, in steps of a typical dt * omega.
TEST(SineCosineTest, DenseWalksThroughTheRunsRange)
{
    Mismatches mismatches;
    for (const double start : {0.5, 3.0, 21.5, 133.3, 1000.0, 214748.0}) {
        double x = start;
        for (int i = 0; i < 20000; ++i, x += 7.3e-5)
            mismatches.CheckBoth(x, false);
    }
    EXPECT_EQ(mismatches.count, 0);
}

}  // namespace
}  // namespace pendulum
