// Every word of the sine and cosine's tables against MPFR: the script that
// writes them uses exact integer arithmetic of its own, and the error bounds
// of docs/sine-cosine.md assume each entry is the rounding it claims to be.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>

#include "tests/support/sine_cosine_oracle.h"

namespace pendulum {
namespace tables {
#include "sim/sine_cosine_tables.inc"
}  // namespace tables
namespace {

constexpr mpfr_prec_t kBits = 3000;

// value * 2^scale as an integer, rounded down or to nearest, compared with
// the given words, most significant first.
void ExpectWords(mpfr_ptr value, int scale, bool nearest, const std::uint64_t* words, int count, const char* what)
{
    Mpfr scaled(kBits);
    mpfr_mul_2si(scaled.get(), value, scale, MPFR_RNDN);
    mpz_t integer;
    mpz_init(integer);
    mpfr_get_z(integer, scaled.get(), nearest ? MPFR_RNDN : MPFR_RNDD);
    for (int i = count - 1; i >= 0; --i) {
        const std::uint64_t word = mpz_get_ui(integer);  // the low 64 bits
        EXPECT_EQ(word, words[i]) << what << ", word " << i;
        mpz_fdiv_q_2exp(integer, integer, 64);
    }
    mpz_clear(integer);
}

void Pi(Mpfr& value) { mpfr_const_pi(value.get(), MPFR_RNDN); }

TEST(SineCosineTablesTest, TwoOverPiAndPiOverTwo)
{
    Mpfr value(kBits);
    Pi(value);
    mpfr_ui_div(value.get(), 2, value.get(), MPFR_RNDN);
    ExpectWords(value.get(), 1280, false, tables::kTwoOverPiBits, 20, "2/pi");
    Pi(value);
    mpfr_div_2ui(value.get(), value.get(), 1, MPFR_RNDN);
    ExpectWords(value.get(), 639, false, tables::kPiOverTwoBits, 10, "pi/2");
}

TEST(SineCosineTablesTest, ReductionWindowsAreTwoOverPiAtEachExponent)
{
    constexpr int kFirst = -84;
    for (int e = kFirst; e <= 10; ++e) {
        // 2/pi * 2^(190 + e) rounded down, mod 2^192: the 192 bits below 2^(190 + e)'s top
        Mpfr value(kBits);
        Pi(value);
        mpfr_ui_div(value.get(), 2, value.get(), MPFR_RNDN);
        mpfr_mul_2si(value.get(), value.get(), 190 + e, MPFR_RNDN);
        mpfr_t integerPart;
        mpfr_init2(integerPart, kBits);
        mpfr_rint_floor(integerPart, value.get(), MPFR_RNDN);
        mpfr_div_2ui(integerPart, integerPart, 192, MPFR_RNDN);
        mpfr_frac(integerPart, integerPart, MPFR_RNDN);
        ExpectWords(integerPart, 192, false, tables::kReductionWindows[e - kFirst], 3, "window");
        mpfr_clear(integerPart);
    }
}

TEST(SineCosineTablesTest, TaylorCoefficientsAtEachNode)
{
    // sin(A + h pi/2) = sum_k sin^(k)(A) (pi/2)^k / k! h^k at A = j pi/1024.
    const int scales[] = {127, 127, 127, 64, 64, 64, 64, 64, 64};
    for (int j = 0; j < 512; ++j) {
        Mpfr angle(kBits);
        Pi(angle);
        mpfr_mul_ui(angle.get(), angle.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_2ui(angle.get(), angle.get(), 10, MPFR_RNDN);
        Mpfr sine(kBits), cosine(kBits), power(kBits), halfPi(kBits), term(kBits);
        mpfr_sin_cos(sine.get(), cosine.get(), angle.get(), MPFR_RNDN);
        Pi(halfPi);
        mpfr_div_2ui(halfPi.get(), halfPi.get(), 1, MPFR_RNDN);
        mpfr_set_ui(power.get(), 1, MPFR_RNDN);
        const std::uint64_t* words = tables::kNodes[j];
        for (int k = 0; k < 9; ++k) {
            if (k > 0) {
                mpfr_mul(power.get(), power.get(), halfPi.get(), MPFR_RNDN);
                mpfr_div_ui(power.get(), power.get(), static_cast<unsigned long>(k), MPFR_RNDN);
            }
            mpfr_mul(term.get(), k % 2 == 0 ? sine.get() : cosine.get(), power.get(), MPFR_RNDN);
            const int count = k < 3 ? 2 : 1;
            ExpectWords(term.get(), scales[k], true, words, count, "node coefficient");
            words += count;
        }
    }
}

TEST(SineCosineTablesTest, SeriesAtZero)
{
    // (pi/2)^k / k! for k = 1 and 3 in two words (of 2^127 and 2^128), 5, 7, 9 in one (of 2^64)
    const struct {
        int k, scale, count, index;
    } terms[] = {{1, 127, 2, 0}, {3, 128, 2, 2}, {5, 64, 1, 4}, {7, 64, 1, 5}, {9, 64, 1, 6}};
    for (const auto& term : terms) {
        Mpfr value(kBits);
        Pi(value);
        mpfr_div_2ui(value.get(), value.get(), 1, MPFR_RNDN);
        mpfr_pow_ui(value.get(), value.get(), static_cast<unsigned long>(term.k), MPFR_RNDN);
        Mpfr factorial(kBits);
        mpfr_fac_ui(factorial.get(), static_cast<unsigned long>(term.k), MPFR_RNDN);
        mpfr_div(value.get(), value.get(), factorial.get(), MPFR_RNDN);
        ExpectWords(value.get(), term.scale, true, tables::kSeriesAtZero + term.index, term.count, "series");
    }
}

}  // namespace
}  // namespace pendulum
