// Sine and cosine against MPFR at a 64-bit significand, rounding to nearest:
// the correctly rounded value is unique, so every case must match bit for
// bit, on the fast path (Sin, Cos) and on the exact path it falls back to.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pendulum/sim/sine_cosine.h"
#include "sim/sine_cosine_detail.h"
#include "tests/support/sine_cosine_oracle.h"

namespace pendulum {
namespace {

// Checks both functions on one argument, on the fast path and, when asked,
// on the exact path alone.
void CheckBoth(Mismatches& mismatches, double x, bool exactPathToo)
{
    mismatches.Check(x, true, Sin(x));
    mismatches.Check(x, false, Cos(x));
    if (exactPathToo) {
        mismatches.Check(x, true, detail::ExactSin(x));
        mismatches.Check(x, false, detail::ExactCos(x));
    }
}

// 1.001 as an MPFR number, for comparisons.
struct Mpfr1001 : Mpfr {
    Mpfr1001() : Mpfr(64) { mpfr_set_d(get(), 1.001, MPFR_RNDN); }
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
        CheckBoth(mismatches, x, true);
        CheckBoth(mismatches, -x, true);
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
                CheckBoth(mismatches, x, true);
                CheckBoth(mismatches, -x, false);
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

// The growing stages decide what the first two leave open. No argument has
// been seen to need them, so the test widens every margin: by 700 bits only
// the stage of 1,280 bits can round, by 1,400 bits only the one of 2,560.
// They must give the oracle's bits where the reduction cancels most (the
// doubles nearest multiples of pi/2), where the series meet their largest
// arguments (near odd multiples of pi/4), and at the edges of each path.
TEST(SineCosineTest, GrowingStagesDecideWhereTheFirstTwoCannot)
{
    std::vector<double> arguments;
    const std::vector<double> centres = NearMultiplesOfHalfPi();
    for (std::size_t i = 0; i < centres.size(); i += 4)
        arguments.push_back(centres[i]);
    for (const double x : {0x1p-32, 0x1p-9, 0.5, Neighbour(0.5, -1), M_PI_4, Neighbour(M_PI_4, 1), 3 * M_PI_4, 1.0,
                           M_PI_2, 0x1.6c6cbc45dc8dep-3, 0x1p62, 0x1.fffffffffffffp62})
        arguments.push_back(x);
    Mismatches mismatches;
    for (const int extraMarginBits : {700, 1400}) {
        for (const double x : arguments) {
            for (const double signedX : {x, -x}) {
                for (const bool sine : {true, false})
                    mismatches.Check(signedX, sine,
                                     detail::ExactSineOrCosineWithWiderMargins(signedX, sine, extraMarginBits));
            }
        }
    }
    EXPECT_EQ(mismatches.count, 0);
}

// pi/2 for the growing stages, from Machin's formula in integers: the proof
// needs it within 1.001 units of its last word of the truth.
TEST(SineCosineTest, GrowingStagesHalfPiIsWithinAUnit)
{
    for (const std::size_t words : {12, 22, 42, 82, 162}) {
        const std::vector<std::uint64_t> computed = detail::HalfPiWords(words);
        ASSERT_EQ(computed.size(), words + 1);
        const auto bits = static_cast<mpfr_prec_t>(64 * words + 256);
        Mpfr difference(bits);
        Mpfr value(bits);
        mpfr_const_pi(difference.get(), MPFR_RNDN);
        mpfr_mul_2si(difference.get(), difference.get(), static_cast<long>(64 * words) - 1, MPFR_RNDN);
        mpz_t integer;
        mpz_init(integer);
        for (const std::uint64_t word : computed) {
            mpz_mul_2exp(integer, integer, 64);
            mpz_add_ui(integer, integer, word);
        }
        mpfr_set_z(value.get(), integer, MPFR_RNDN);
        mpz_clear(integer);
        mpfr_sub(difference.get(), difference.get(), value.get(), MPFR_RNDN);  // units of the last word
        EXPECT_LT(mpfr_cmpabs(difference.get(), Mpfr1001().get()), 0)
            << words << " words: off by " << mpfr_get_d(difference.get(), MPFR_RNDN);
    }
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
            CheckBoth(mismatches, x, i % 64 == 0);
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
            CheckBoth(mismatches, x, false);
    }
    EXPECT_EQ(mismatches.count, 0);
}

// The fast path's value before rounding against MPFR: the rounding test is
// sound only if the error stays within the band, and docs/sine-cosine.md
// proves it stays below a third of it (at the nodes 2^-78.6 absolute against
// a band of 2^-77 for the short polynomial, 2^-90.5 against 2^-88 for the
// full one; 2^-88.9 relative near zero against 2^-87). The arguments
// go where the proof's terms are largest: h near 0 and near 2^-9 at the first
// and last nodes and at pi/4, f near the 2^-36 quarter turns that end the
// fast path, and a seeded spread over every binade.
class FastPathError {
public:
    // Checks one argument with both polynomials; returns false when the
    // fast path does not apply.
    bool Check(double x, bool sine) { return Check(x, sine, true) && Check(x, sine, false); }

    bool Check(double x, bool sine, bool shortPolynomial)
    {
        const detail::FastApproximation fast = detail::FastApproximationOf(x, sine, shortPolynomial);
        if (!fast.available)
            return false;
        Mpfr approximation(256);
        mpfr_set_ui_2exp(approximation.get(), fast.high, fast.exponent + 64, MPFR_RNDN);
        Mpfr low(256);
        mpfr_set_ui_2exp(low.get(), fast.low, fast.exponent, MPFR_RNDN);
        mpfr_add(approximation.get(), approximation.get(), low.get(), MPFR_RNDN);
        Mpfr exact(400);
        mpfr_set_d(exact.get(), x, MPFR_RNDN);
        (sine ? mpfr_sin : mpfr_cos)(exact.get(), exact.get(), MPFR_RNDN);
        EXPECT_EQ(fast.negative, mpfr_signbit(exact.get()) != 0) << std::hexfloat << x;
        mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
        mpfr_sub(exact.get(), exact.get(), approximation.get(), MPFR_RNDN);
        mpfr_mul_2si(exact.get(), exact.get(), -fast.exponent, MPFR_RNDN);  // in units of the last bit
        const double ratio = std::fabs(mpfr_get_d(exact.get(), MPFR_RNDN)) / static_cast<double>(fast.band);
        const int polynomial = shortPolynomial ? 1 : 0;
        if (ratio > worst_[polynomial]) {
            worst_[polynomial] = ratio;
            worstArgument_[polynomial] = x;
        }
        EXPECT_LE(ratio, 1.0 / 3) << (sine ? "sin(" : "cos(") << std::hexfloat << x << ")"
                                  << (shortPolynomial ? " short" : " full");
        ++checked_;
        return true;
    }
    int checked() const { return checked_; }
    double worst(bool shortPolynomial) const { return worst_[shortPolynomial ? 1 : 0]; }
    double worstArgument(bool shortPolynomial) const { return worstArgument_[shortPolynomial ? 1 : 0]; }

private:
    int checked_ = 0;
    double worst_[2] = {0, 0};
    double worstArgument_[2] = {0, 0};
};

// The double nearest (quarterTurns + offset) * pi/2.
double QuarterTurns(double quarterTurns, double offset)
{
    Mpfr value(300);
    mpfr_set_d(value.get(), quarterTurns, MPFR_RNDN);
    mpfr_add_d(value.get(), value.get(), offset, MPFR_RNDN);
    Mpfr halfPi(300);
    mpfr_const_pi(halfPi.get(), MPFR_RNDN);
    mpfr_mul(value.get(), value.get(), halfPi.get(), MPFR_RNDN);
    mpfr_div_2ui(value.get(), value.get(), 1, MPFR_RNDN);
    return mpfr_get_d(value.get(), MPFR_RNDN);
}

TEST(SineCosineTest, FastPathStaysWithinAThirdOfItsBand)
{
    FastPathError error;
    for (const double turns : {0.0, 1.0, 2.0, 3.0, 101.0, 4097.0}) {
        // Nodes j/512 of a quarter turn: the first, the second, pi/4, the last two.
        for (const double node : {1.0, 2.0, 256.0, 510.0, 511.0}) {
            for (const double h : {0x1p-60, 0x1p-40, 0x1p-20, 0x1p-10, 0x1p-9 - 0x1p-40, 0x1p-9 - 0x1p-30}) {
                for (const double sign : {1.0, -1.0}) {
                    const double x = QuarterTurns(turns, node / 512 + sign * h);
                    error.Check(x, true);
                    error.Check(x, false);
                }
            }
        }
        // f just above 2^-36 and just below 2^-9 of a quarter turn, on both sides of a quarter turn
        for (const double offset : {0x1.01p-36, 0x1.8p-36, 0x1p-30, 0x1p-20, 0x1.fffp-10}) {
            if (turns == 0 && offset < 0)
                continue;
            for (const double x : {QuarterTurns(turns, offset), QuarterTurns(turns + 1, -offset)}) {
                error.Check(x, true);
                error.Check(x, false);
            }
        }
    }
    std::mt19937_64 random(20261217);
    for (int binade = -32; binade <= 62; ++binade) {
        for (int i = 0; i < 400; ++i) {
            const double x = std::ldexp(1 + static_cast<double>(random() >> 11) * 0x1p-53, binade);
            error.Check(x, true);
            error.Check(x, false);
        }
    }
    EXPECT_GT(error.checked(), 75000);
    RecordProperty("worst_error_over_band_full", std::to_string(error.worst(false)));
    RecordProperty("worst_error_over_band_short", std::to_string(error.worst(true)));
    RecordProperty("worst_argument_full", std::to_string(error.worstArgument(false)));
    RecordProperty("worst_argument_short", std::to_string(error.worstArgument(true)));
}

// The arguments whose values lie closest to a rounding midpoint, which
// docs/sine-cosine.md names (a data file beside this test, written by
// scripts/make-sine-cosine-hard-cases): small x where the leading terms of
// the series land exactly on a midpoint. Each must round right on both
// paths, and where the midpoint lies within a polynomial's band, that
// polynomial must leave the rounding to the next try.
TEST(SineCosineTest, HardestToRoundArgumentsOfTheAnalysis)
{
    std::ifstream file(PENDULUM_TEST_DATA_DIR "/sine_cosine_hard_cases.txt");
    ASSERT_TRUE(file) << "cannot read the hard cases";
    Mismatches mismatches;
    int cases = 0;
    int handedOver = 0;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string function, argument;
        double log2Distance = 0;
        ASSERT_TRUE(fields >> function >> argument >> log2Distance) << line;
        const bool sine = function == "sin";
        const double x = std::strtod(argument.c_str(), nullptr);
        for (const double signedX : {x, -x}) {
            mismatches.Check(signedX, sine, sine ? Sin(signedX) : Cos(signedX));
            mismatches.Check(signedX, sine, sine ? detail::ExactSin(signedX) : detail::ExactCos(signedX));
        }
        for (const bool shortPolynomial : {true, false}) {
            const detail::FastApproximation fast = detail::FastApproximationOf(x, sine, shortPolynomial);
            ASSERT_TRUE(fast.available) << line;
            if (std::exp2(log2Distance) < static_cast<double>(fast.band) * 0x1p-64) {
                EXPECT_FALSE(fast.decided) << line << (shortPolynomial ? " short" : " full");
                handedOver += shortPolynomial ? 0 : 1;
            }
        }
        ++cases;
    }
    EXPECT_EQ(mismatches.count, 0);
    EXPECT_GT(cases, 1000);
    EXPECT_GT(handedOver, 500);
}

}  // namespace
}  // namespace pendulum
