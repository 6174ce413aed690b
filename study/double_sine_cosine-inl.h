// The study's sine and cosine of doubles, written once over Highway's
// operations so that the scalar code (one lane) and every vector width run
// the same additions, multiplications and comparisons, lane by lane: a
// result's bits depend on its argument alone, not on the lane, the width or
// the processor. So nothing here may fuse a multiplication into an addition
// (no MulAdd; the build passes -ffp-contract=off) or use an approximate
// instruction. libm's sin is not used: its bits differ between its FMA and
// plain versions, and a vector loop could not reproduce them.
//
// The argument x is reduced to r = x - k pi/2, |r| <= pi/4 (a little more
// where the rounding of x 2/pi decides k), carried as high + low, and
// sin r, cos r come from their Taylor series; the quarter k mod 4 picks the
// result and its sign.
//
// Error bound, u = 2^-53, from the steps below:
// - Reduction for |x| < 2^20 (Cody and Waite): pi/2 = P1 + P2 + P3 + P4 +
//   t with P1, P2, P3 of 33, 33 and 30 bits (multiples of 2^-32, 2^-65,
//   2^-98), P4 their double remainder, |t| < 2^-152. k < 2^20, so k P1, k
//   P2, k P3 are exact; x - k P1 is exact (both are multiples of 2^-53 for
//   k > 0, and the difference is below 1); the two subtractions after it are
//   exact as sum and error (TwoSum). What is left: k t < 2^-132, the
//   rounding of k P4 (< 2^-131) and of the error terms' sum (< 2^-53 times
//   ulp(x - k P1 - k P2) <= 2^-53 2^-97): |high + low - r| < 2^-129. Over
//   |x| < 2^20 the nearest double to a multiple of pi/2 lies 2^-60.48 from
//   it (x = 45.553093477052002, 29 pi/2; the test enumerates every k), so
//   high + low is within 2^-68 of r, relative.
// - Larger |x| go to ReduceLargeAngle (study/large_angle_reduction.cpp), one
//   lane at a time, with an error of the same order.
// - sin r = high + (high z S(z) + low (1 - z/2)), z = high^2, S the series
//   of (sin r - r)/r^3 to r^16 (8 terms; the first term left out is below
//   2^-62 sin r). The tail high z S(z) is below 0.103 |r| and carries at
//   most 4.6 u of relative error (z: 1, the product: 1, S: 1.6, the last
//   product: 1), the cosine of the low part (1 - z/2 for cos high) 0.016 u
//   |r|, the tail's sum u 0.11 |r|: 0.59 u |r| <= 0.66 u |sin r| before the
//   final addition's half ulp, since |sin r| >= 0.9 |r|. At most 1.16 ulp.
// - cos r = w + (((1 - w) - z/2) + (z^2 C(z) - high low)), w = 1 - z/2
//   rounded, C the series of (cos r - 1 + r^2/2)/r^4 to r^14 (8 terms, the
//   first left out below 2^-67). (1 - w) - z/2 is exact (Sterbenz), so the
//   error is z's rounding, halved (0.31 u), and z^2 C's (0.1 u) in a result
//   of at least 0.707 whose ulp is u: at most 0.92 ulp.
// The tests measure both against MPFR where these bounds are tightest.

#if defined(PENDULUM_STUDY_DOUBLE_SINE_COSINE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef PENDULUM_STUDY_DOUBLE_SINE_COSINE_INL_H_
#undef PENDULUM_STUDY_DOUBLE_SINE_COSINE_INL_H_
#else
#define PENDULUM_STUDY_DOUBLE_SINE_COSINE_INL_H_
#endif

#include <cmath>
#include <cstddef>
#include <hwy/highway.h>

#include "large_angle_reduction.h"

HWY_BEFORE_NAMESPACE();
namespace pendulum::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Below this, k = round(x 2/pi) < 2^20 and the reduction in registers holds.
inline constexpr double kCodyWaiteLimit = 0x1p20;

template <class D>
struct SineCosineLanes {
    hn::Vec<D> sine;
    hn::Vec<D> cosine;
};

// a + b = sum + error exactly (Knuth's TwoSum: no condition on the sizes).
template <class V>
HWY_INLINE V TwoSum(V a, V b, V& error)
{
    const V sum = hn::Add(a, b);
    const V bPart = hn::Sub(sum, a);
    const V aPart = hn::Sub(sum, bPart);
    error = hn::Add(hn::Sub(a, aPart), hn::Sub(b, bPart));
    return sum;
}

template <class D>
HWY_INLINE SineCosineLanes<D> SineCosine(D d, hn::Vec<D> x)
{
    using V = hn::Vec<D>;
    constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double kP1 = 0x1.921fb544p+0;
    constexpr double kP2 = 0x1.0b4611a6p-34;
    constexpr double kP3 = 0x1.3198a2ep-69;
    constexpr double kP4 = 0x1.b839a252049c1p-104;
    // Adding and subtracting 1.5 2^52 rounds |y| < 2^51 to an integer, ties
    // to even, with two additions that every lane does alike.
    constexpr double kRounder = 0x1.8p52;

    const V k = hn::Sub(hn::Add(hn::Mul(x, hn::Set(d, kTwoOverPi)), hn::Set(d, kRounder)), hn::Set(d, kRounder));
    V quarter = hn::Sub(k, hn::Mul(hn::Floor(hn::Mul(k, hn::Set(d, 0.25))), hn::Set(d, 4.0)));
    const V reduced1 = hn::Sub(x, hn::Mul(k, hn::Set(d, kP1)));
    V error1;
    const V reduced2 = TwoSum(reduced1, hn::Neg(hn::Mul(k, hn::Set(d, kP2))), error1);
    V error2;
    const V reduced3 = TwoSum(reduced2, hn::Neg(hn::Mul(k, hn::Set(d, kP3))), error2);
    const V tail = hn::Sub(hn::Add(error1, error2), hn::Mul(k, hn::Set(d, kP4)));
    V high = hn::Add(reduced3, tail);
    V low = hn::Sub(tail, hn::Sub(high, reduced3));

    // NaN compares false and stays on the path above, which keeps it NaN.
    const auto large = hn::Ge(hn::Abs(x), hn::Set(d, kCodyWaiteLimit));
    if (HWY_UNLIKELY(!hn::AllFalse(d, large))) {
        constexpr std::size_t kMaxLanes = HWY_MAX_BYTES / sizeof(double);
        HWY_ALIGN double xs[kMaxLanes];
        HWY_ALIGN double quarters[kMaxLanes];
        HWY_ALIGN double highs[kMaxLanes];
        HWY_ALIGN double lows[kMaxLanes];
        hn::Store(x, d, xs);
        hn::Store(quarter, d, quarters);
        hn::Store(high, d, highs);
        hn::Store(low, d, lows);
        for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
            if (!(std::fabs(xs[i]) >= kCodyWaiteLimit))
                continue;
            const ReducedAngle reduced = ReduceLargeAngle(xs[i]);
            quarters[i] = reduced.quarter;
            highs[i] = reduced.high;
            lows[i] = reduced.low;
        }
        quarter = hn::Load(d, quarters);
        high = hn::Load(d, highs);
        low = hn::Load(d, lows);
    }

    const V z = hn::Mul(high, high);
    // Taylor coefficients 1/n!, each the double nearest (n! < 2^53 is exact).
    V s = hn::Set(d, 1.0 / 355687428096000.0);  // 1/17!
    s = hn::Add(hn::Mul(s, z), hn::Set(d, -1.0 / 1307674368000.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, 1.0 / 6227020800.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, -1.0 / 39916800.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, 1.0 / 362880.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, -1.0 / 5040.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, 1.0 / 120.0));
    s = hn::Add(hn::Mul(s, z), hn::Set(d, -1.0 / 6.0));
    V c = hn::Set(d, -1.0 / 6402373705728000.0);  // 1/18!
    c = hn::Add(hn::Mul(c, z), hn::Set(d, 1.0 / 20922789888000.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, -1.0 / 87178291200.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, 1.0 / 479001600.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, -1.0 / 3628800.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, 1.0 / 40320.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, -1.0 / 720.0));
    c = hn::Add(hn::Mul(c, z), hn::Set(d, 1.0 / 24.0));

    const V one = hn::Set(d, 1.0);
    const V halfZ = hn::Mul(z, hn::Set(d, 0.5));
    const V w = hn::Sub(one, halfZ);
    const V sineOfReduced = hn::Add(high, hn::Add(hn::Mul(hn::Mul(high, z), s), hn::Mul(low, w)));
    const V cosineTail = hn::Sub(hn::Mul(hn::Mul(z, z), c), hn::Mul(high, low));
    const V cosineOfReduced = hn::Add(w, hn::Add(hn::Sub(hn::Sub(one, w), halfZ), cosineTail));

    // Quarter 0: (sin r, cos r); 1: (cos r, -sin r); 2: (-sin r, -cos r);
    // 3: (-cos r, sin r).
    const auto odd =
        hn::Eq(hn::Sub(quarter, hn::Mul(hn::Floor(hn::Mul(quarter, hn::Set(d, 0.5))), hn::Set(d, 2.0))), one);
    const V sineBase = hn::IfThenElse(odd, cosineOfReduced, sineOfReduced);
    const V cosineBase = hn::IfThenElse(odd, sineOfReduced, cosineOfReduced);
    const auto sineNegative = hn::Ge(quarter, hn::Set(d, 2.0));
    const auto cosineNegative = hn::And(hn::Ge(quarter, one), hn::Le(quarter, hn::Set(d, 2.0)));
    return {hn::IfThenElse(sineNegative, hn::Neg(sineBase), sineBase),
            hn::IfThenElse(cosineNegative, hn::Neg(cosineBase), cosineBase)};
}

}  // namespace pendulum::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // PENDULUM_STUDY_DOUBLE_SINE_COSINE_INL_H_
