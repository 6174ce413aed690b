// The study's sine and cosine of doubles against MPFR, in units in the last
// place of the exact value: within the bounds study/double_sine_cosine-inl.h
// derives (1.16 ulp for the sine, 0.92 for the cosine), on random arguments
// of every size and where the bounds are tightest, the doubles nearest to
// multiples of pi/2, where the reduced angle is smallest.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "study/double_sine_cosine.h"
#include "tests/support/sine_cosine_oracle.h"

namespace pendulum {
namespace {

constexpr double kSineBound = 1.16;
constexpr double kCosineBound = 0.92;
constexpr mpfr_prec_t kOracleBits = 256;

// |got - exact| in units of the exact value's last place as a double.
double UlpError(double x, bool sine, double got)
{
    Mpfr exact(kOracleBits);
    mpfr_set_d(exact.get(), x, MPFR_RNDN);
    if (sine)
        mpfr_sin(exact.get(), exact.get(), MPFR_RNDN);
    else
        mpfr_cos(exact.get(), exact.get(), MPFR_RNDN);
    Mpfr error(kOracleBits);
    mpfr_set_d(error.get(), got, MPFR_RNDN);
    mpfr_sub(error.get(), error.get(), exact.get(), MPFR_RNDN);
    mpfr_abs(error.get(), error.get(), MPFR_RNDN);
    // exact in [2^(e-1), 2^e): a double's last place there is 2^(e-53).
    mpfr_mul_2si(error.get(), error.get(), 53 - mpfr_get_exp(exact.get()), MPFR_RNDN);
    return mpfr_get_d(error.get(), MPFR_RNDN);
}

struct Worst {
    double sine = 0;
    double cosine = 0;
    double sineAt = 0;
    double cosineAt = 0;

    void Check(double x)
    {
        const SineAndCosine got = DoubleSineCosine(x);
        EXPECT_EQ(got.sine, DoubleSin(x));
        EXPECT_EQ(got.cosine, DoubleCos(x));
        const double sineError = UlpError(x, true, got.sine);
        const double cosineError = UlpError(x, false, got.cosine);
        if (sineError > sine)
            sine = sineError, sineAt = x;
        if (cosineError > cosine)
            cosine = cosineError, cosineAt = x;
    }

    void Expect(const char* what) const
    {
        EXPECT_LE(sine, kSineBound) << what << ": sin(" << std::hexfloat << sineAt << ")";
        EXPECT_LE(cosine, kCosineBound) << what << ": cos(" << std::hexfloat << cosineAt << ")";
        std::printf("%s: sine %.3f ulp, cosine %.3f ulp\n", what, sine, cosine);
    }
};

// The double nearest to k pi/2.
double NearestToQuarterTurns(double k)
{
    Mpfr value(kOracleBits);
    mpfr_const_pi(value.get(), MPFR_RNDN);
    mpfr_mul_d(value.get(), value.get(), k / 2, MPFR_RNDN);
    return mpfr_get_d(value.get(), MPFR_RNDN);
}

TEST(DoubleSineCosineTest, RandomArgumentsOfEverySize)
{
    const struct {
        const char* what;
        double low;  // |x| from 2^low to 2^high, log-uniform
        double high;
    } ranges[] = {
        {"tiny", -1074, -26},
        {"below a quarter turn", -26, 0},
        {"the pendulum's angles", 0, 12},
        {"up to the register reduction's limit", 12, 20},
        {"large", 20, 63},
        {"huge", 63, 1023},
    };
    std::mt19937_64 random(20240611);
    for (const auto& range : ranges) {
        std::uniform_real_distribution<double> exponent(range.low, range.high);
        Worst worst;
        for (int i = 0; i < 20000; ++i) {
            const double x = std::exp2(exponent(random)) * ((i & 1) != 0 ? -1 : 1);
            if (std::isfinite(x) && x != 0)
                worst.Check(x);
        }
        worst.Expect(range.what);
    }
}

// Every multiple of pi/2 below 2^20, the register reduction's range: the
// doubles nearest to it and their neighbours. Among them is the closest
// approach of a double to a multiple of pi/2 in that range (2^-60.48, at
// 29 pi/2), which the reduction's error bound takes as its worst case.
TEST(DoubleSineCosineTest, NearestDoublesToEveryQuarterTurnBelow2To20)
{
    Worst worst;
    for (double k = 1; k < 0x1p20 * 2 / M_PI; ++k) {
        const double x = NearestToQuarterTurns(k);
        worst.Check(x);
        worst.Check(-x);
        if (static_cast<std::int64_t>(k) % 64 == 0) {
            worst.Check(std::nextafter(x, 0));
            worst.Check(std::nextafter(x, 1e300));
        }
    }
    worst.Expect("nearest to k pi/2, k < 2^20 2/pi");
}

// Above 2^20 the reduction works in integers: near multiples of pi/2 at
// every size, and the closest approach of any double to one (x = 6381956970095103
// 2^797, 2^-61 away), checked first to be that close.
TEST(DoubleSineCosineTest, NearestDoublesToQuarterTurnsOfLargeArguments)
{
    const double hardest = std::ldexp(6381956970095103.0, 797);
    Mpfr reduced(2000);
    Mpfr quarter(2000);
    mpfr_set_d(reduced.get(), hardest, MPFR_RNDN);
    mpfr_const_pi(quarter.get(), MPFR_RNDN);
    mpfr_div_2ui(quarter.get(), quarter.get(), 1, MPFR_RNDN);
    mpfr_remainder(reduced.get(), reduced.get(), quarter.get(), MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(reduced.get(), MPFR_RNDN)), 0x1p-60);

    Worst worst;
    worst.Check(hardest);
    worst.Check(-hardest);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(20, 1000);
    for (int i = 0; i < 20000; ++i) {
        const double x = NearestToQuarterTurns(std::round(std::exp2(exponent(random))));
        worst.Check(x);
        worst.Check(std::nextafter(x, 0));
    }
    // Across the border between the two reductions.
    for (double x = std::nextafter(0x1p20, 0) - 64 * 0x1p-33; x < 0x1p20 + 64 * 0x1p-32; x = std::nextafter(x, 1e300))
        worst.Check(x);
    worst.Expect("near k pi/2, large k");
}

TEST(DoubleSineCosineTest, NonFiniteArgumentsGiveNaN)
{
    for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(DoubleSin(x))) << x;
        EXPECT_TRUE(std::isnan(DoubleCos(x))) << x;
    }
    EXPECT_EQ(DoubleSin(0), 0);
    EXPECT_EQ(DoubleCos(0), 1);
}

}  // namespace
}  // namespace pendulum
