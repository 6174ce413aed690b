#include "sine_cosine.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "wide_product.h"

namespace pendulum {
namespace {

#include "sine_cosine_tables.inc"

__extension__ typedef unsigned __int128 U128;

constexpr U128 kOne128 = 1;

constexpr std::uint64_t High(U128 value) { return static_cast<std::uint64_t>(value >> 64); }
constexpr std::uint64_t Low(U128 value) { return static_cast<std::uint64_t>(value); }
constexpr U128 Join(std::uint64_t high, std::uint64_t low) { return (static_cast<U128>(high) << 64) | low; }
constexpr U128 Mul64(std::uint64_t a, std::uint64_t b) { return WideProduct(a, b); }

// The top half of a 128 x 128-bit product, low x low left out: at most 3
// units of 2^-128 below the exact value.
constexpr U128 MulHigh128(U128 a, U128 b)
{
    return Mul64(High(a), High(b)) + (Mul64(High(a), Low(b)) >> 64) + (Mul64(Low(a), High(b)) >> 64);
}

// The whole 256-bit product.
struct U256 {
    U128 high;
    U128 low;
};

constexpr U256 MulFull128(U128 a, U128 b)
{
    const U128 ll = Mul64(Low(a), Low(b));
    const U128 lh = Mul64(Low(a), High(b));
    const U128 hl = Mul64(High(a), Low(b));
    const U128 hh = Mul64(High(a), High(b));
    const U128 middle = static_cast<U128>(High(ll)) + Low(lh) + Low(hl);
    return {hh + High(lh) + High(hl) + High(middle), Join(Low(middle), Low(ll))};
}

// 2^n / d to nearest, as a fraction of 2^64 or 2^128.
constexpr U128 ScaledReciprocal(int n, std::uint64_t d) { return ((kOne128 << n) + d / 2) / d; }
constexpr U128 Reciprocal128(std::uint64_t d)
{
    const U128 quotient = ~U128{0} / d;
    const U128 remainder = ~U128{0} - quotient * d + 1;  // 2^128 mod d, d no power of two
    return quotient + (2 * remainder >= d ? 1 : 0);
}

// A correctly rounded result: significand * 2^exponent, top bit set.
struct Rounded {
    std::uint64_t significand;
    int exponent;
};

// Which of sin|r| and cos|r| a quadrant asks for, and with which sign.
struct QuadrantChoice {
    bool useSine;
    bool negative;
};

// x = sign * (k * pi/2 + r), r of sign rNegative: sin x and cos x from the
// sine or cosine of |r|.
constexpr QuadrantChoice ChooseQuadrant(bool wantSine, bool xNegative, unsigned k, bool rNegative)
{
    switch ((k + (wantSine ? 0 : 1)) & 3) {
    case 0:
        return {true, rNegative != (wantSine && xNegative)};
    case 1:
        return {false, wantSine && xNegative};
    case 2:
        return {true, rNegative == (wantSine && xNegative)};
    default:
        return {false, !(wantSine && xNegative)};
    }
}

// ---------------------------------------------------------------------------
// The slow exact path: 320-bit fractions, most significant word first.

constexpr std::size_t kWords = 5;
template <std::size_t N>
using Words = std::array<std::uint64_t, N>;
using Wide = Words<kWords>;

template <std::size_t A, std::size_t B>
Words<A + B> Multiply(const Words<A>& a, const Words<B>& b)
{
    Words<A + B> product{};
    for (std::size_t i = A; i-- > 0;) {
        std::uint64_t carry = 0;
        for (std::size_t j = B; j-- > 0;) {
            const U128 t = Mul64(a[i], b[j]) + product[i + j + 1] + carry;
            product[i + j + 1] = Low(t);
            carry = High(t);
        }
        product[i] = carry;
    }
    return product;
}

template <std::size_t N>
int LeadingZeros(const Words<N>& a)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a[i] != 0)
            return static_cast<int>(64 * i) + std::countl_zero(a[i]);
    return static_cast<int>(64 * N);
}

// M words of a read from bit offset `start` counted from a's top bit, zeros
// outside a: a shift left by start, or right by -start.
template <std::size_t M, std::size_t N>
Words<M> Extract(const Words<N>& a, int start)
{
    const auto bitAt = [&a](long offset) -> std::uint64_t {  // word holding bits offset..offset+63
        const long word = offset >= 0 ? offset / 64 : -((-offset + 63) / 64);
        const int shift = static_cast<int>(offset - word * 64);
        const auto get = [&a](long i) -> std::uint64_t {
            return i >= 0 && i < static_cast<long>(N) ? a[static_cast<std::size_t>(i)] : 0;
        };
        if (shift == 0)
            return get(word);
        return (get(word) << shift) | (get(word + 1) >> (64 - shift));
    };
    Words<M> out{};
    for (std::size_t i = 0; i < M; ++i)
        out[i] = bitAt(start + 64L * static_cast<long>(i));
    return out;
}

template <std::size_t N>
bool IsZero(const Words<N>& a)
{
    for (const std::uint64_t word : a)
        if (word != 0)
            return false;
    return true;
}

// a + b or a - b, mod 2^(64N).
template <std::size_t N>
Words<N> AddOrSubtract(const Words<N>& a, const Words<N>& b, bool subtract)
{
    Words<N> result{};
    std::uint64_t carry = 0;  // or borrow
    for (std::size_t i = N; i-- > 0;) {
        const U128 t = subtract ? static_cast<U128>(a[i]) - b[i] - carry : static_cast<U128>(a[i]) + b[i] + carry;
        result[i] = Low(t);
        carry = High(t) != 0 ? 1 : 0;
    }
    return result;
}

template <std::size_t N>
Words<N> Add(const Words<N>& a, const Words<N>& b)
{
    return AddOrSubtract(a, b, false);
}
template <std::size_t N>
Words<N> Subtract(const Words<N>& a, const Words<N>& b)
{
    return AddOrSubtract(a, b, true);
}

Wide DivideSmall(const Wide& a, std::uint64_t divisor)
{
    Wide quotient{};
    std::uint64_t remainder = 0;
    for (std::size_t i = 0; i < kWords; ++i) {
        const U128 t = Join(remainder, a[i]);
        quotient[i] = Low(t / divisor);
        remainder = Low(t % divisor);
    }
    return quotient;
}

// 1 - (u/(2s)! ... ) as the alternating series sum_{k>=0} (-1)^k u^k / (2k+s)!
// for s = 1 (sin r / r) or s = 0 (cos r), with u = r^2 < 1 as a fraction; the
// result lies in (1/2, 1) and comes back as a fraction.
Wide AlternatingSeries(const Wide& u, int s)
{
    Wide positive{};
    Wide negative{};
    Wide term = u;
    for (std::uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(term, (2 * k - 1 + s) * (2 * k + s));
        (k % 2 == 1 ? negative : positive) = Add(k % 2 == 1 ? negative : positive, term);
        term = Extract<kWords>(Multiply(term, u), 0);
    }
    const Wide tail = Subtract(negative, positive);  // 1 - series, small and positive
    if (IsZero(tail))
        return Subtract(Wide{}, Wide{0, 0, 0, 0, 1});
    return Subtract(Wide{}, tail);
}

Rounded RoundWide(const Wide& mantissa, int exponent)  // mantissa normalized, value * 2^exponent
{
    std::uint64_t significand = mantissa[0];
    exponent -= 64;
    const Wide half{0, 0x8000000000000000u, 0, 0, 0};
    const Wide rest{0, mantissa[1], mantissa[2], mantissa[3], mantissa[4]};
    const bool above = rest > half;
    const bool tie = rest == half;
    if (above || (tie && (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = 0x8000000000000000u;
            ++exponent;
        }
    }
    return {significand, exponent};
}

Extended ExactSineOrCosine(double x, bool wantSine)
{
    const auto bits = soft_extended_detail::BitCast<std::uint64_t>(x);
    const bool xNegative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased >= 1023 + 63)
        return 0;
    if (biased == 0)  // zero or subnormal: sin x rounds to x, cos x to 1
        return wantSine ? static_cast<Extended>(x) : Extended{1};
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // |x| = m * 2^e

    unsigned k = 0;
    bool rNegative = false;
    Wide r{};  // |r| = r * 2^(rExponent - 320), normalized
    int rExponent = 0;
    if (biased < 1022) {  // |x| < 1/2: no reduction
        r[0] = m << 11;
        rExponent = e + 53;
    } else {
        // |x| * 2/pi = product * 2^(e - 640); the bit of weight 1 is at offset 63 + e.
        const Words<11> product =
            Multiply(Words<1>{m}, Words<10>{kTwoOverPiBits[0], kTwoOverPiBits[1], kTwoOverPiBits[2], kTwoOverPiBits[3],
                                            kTwoOverPiBits[4], kTwoOverPiBits[5], kTwoOverPiBits[6], kTwoOverPiBits[7],
                                            kTwoOverPiBits[8], kTwoOverPiBits[9]});
        const int unitOffset = 63 + e;
        k = static_cast<unsigned>(Extract<1>(product, unitOffset - 63)[0] & 3);
        Words<10> fraction = Extract<10>(product, unitOffset + 1);
        if ((fraction[0] >> 63) != 0) {
            ++k;
            rNegative = true;
            fraction = Subtract(Words<10>{}, fraction);
        }
        const int zeros = LeadingZeros(fraction);
        const Wide f = Extract<kWords>(fraction, zeros);  // |f| = f * 2^(-320 - zeros)
        const Words<10> scaled = Multiply(
            f, Wide{kPiOverTwoBits[0], kPiOverTwoBits[1], kPiOverTwoBits[2], kPiOverTwoBits[3], kPiOverTwoBits[4]});
        const int top = LeadingZeros(scaled);
        r = Extract<kWords>(scaled, top);
        rExponent = 1 - top - zeros;
    }

    const QuadrantChoice choice = ChooseQuadrant(wantSine, xNegative, k, rNegative);
    const Wide u = Extract<kWords>(Multiply(r, r), 2 * rExponent);
    Wide mantissa{};
    int exponent = 0;
    if (choice.useSine) {
        const Words<10> product = Multiply(r, AlternatingSeries(u, 1));
        const int top = LeadingZeros(product);
        mantissa = Extract<kWords>(product, top);
        exponent = rExponent - top;
    } else {
        mantissa = AlternatingSeries(u, 0);
    }
    const Rounded rounded = RoundWide(mantissa, exponent);
    return ExtendedFromParts(choice.negative, rounded.significand, rounded.exponent);
}

// ---------------------------------------------------------------------------
// The fast path: 128-bit fixed point, with a table of sin and cos at the
// multiples of pi/512, so that the remaining angle is below pi/1024 and a
// short polynomial suffices. Every result carries less than 2^-110 relative
// error; the rounding is decided from it unless the value lies within
// kUndecidedBand of a midpoint, which the slow path then settles.

// Units of 2^-128 of the normalized mantissa: 2^24 of them is 2^-104
// relative, far above the error bound and still a 2^-39 chance per call.
constexpr std::uint64_t kUndecidedBand = std::uint64_t{1} << 24;

constexpr U128 kPiOverTwo128 = Join(kPiOverTwoBits[0], kPiOverTwoBits[1]);  // pi/2 * 2^127

// sin z / z = 1 - u(1/6 - u(1/120 - u B3)), cos z = 1 - u(1/2 - u(1/24 - u D3)),
// u = z^2 <= 2^-16.7, as fractions of 2^128. The tails B3 and D3 only need
// 64 bits; they are taken in v = u * 2^16 and scaled up by 2^12 and 2^9.
constexpr U128 kOneSixth = Reciprocal128(6);
constexpr U128 kOne120th = Reciprocal128(120);
constexpr U128 kOneHalf = kOne128 << 127;
constexpr U128 kOne24th = Reciprocal128(24);
constexpr std::uint64_t kB3[3] = {Low(ScaledReciprocal(76, 5040)), Low(ScaledReciprocal(60, 362880)),
                                  Low(ScaledReciprocal(44, 39916800))};
constexpr std::uint64_t kD3[3] = {Low(ScaledReciprocal(73, 720)), Low(ScaledReciprocal(57, 40320)),
                                  Low(ScaledReciprocal(41, 3628800))};

constexpr std::uint64_t Tail(std::uint64_t v, const std::uint64_t (&c)[3])
{
    return c[0] - High(Mul64(v, c[1] - High(Mul64(v, c[2]))));
}

struct SineCosineSeries {
    U128 sineOverZ;  // both 1 - something, kept mod 2^128
    U128 cosine;
};

SineCosineSeries SmallAngleSeries(U128 u)
{
    const std::uint64_t v = static_cast<std::uint64_t>(u >> 48);
    const U128 b2 = kOne120th - (Mul64(v, Tail(v, kB3)) >> 28);
    const U128 b1 = kOneSixth - MulHigh128(u, b2);
    const U128 d2 = kOne24th - (Mul64(v, Tail(v, kD3)) >> 25);
    const U128 d1 = kOneHalf - MulHigh128(u, d2);
    return {U128{0} - MulHigh128(u, b1), U128{0} - MulHigh128(u, d1)};
}

// The rounding of mantissa * 2^exponent (mantissa with its top bit set), or
// nothing when the error bound straddles a midpoint.
bool TryRound(U128 mantissa, int exponent, Rounded& rounded)
{
    std::uint64_t significand = High(mantissa);
    const std::uint64_t rest = Low(mantissa);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    const std::uint64_t distance = rest > kHalf ? rest - kHalf : kHalf - rest;
    if (distance <= kUndecidedBand) [[unlikely]]
        return false;
    exponent += 64;
    if (rest > kHalf && ++significand == 0) {
        significand = kHalf;
        ++exponent;
    }
    rounded = {significand, exponent};
    return true;
}

bool TryRoundFraction(U128 value, Rounded& rounded)  // value / 2^128, not 0
{
    const int shift = std::countl_zero(High(value)) + (High(value) == 0 ? std::countl_zero(Low(value)) : 0);
    return TryRound(value << shift, -128 - shift, rounded);
}

bool TryRoundProduct(U256 product, Rounded& rounded)  // product / 2^256, high half not 0
{
    const int shift =
        High(product.high) != 0 ? std::countl_zero(High(product.high)) : 64 + std::countl_zero(Low(product.high));
    const U128 top = shift == 0 ? product.high : (product.high << shift) | (product.low >> (128 - shift));
    return TryRound(top, -128 - shift, rounded);
}

Extended SineOrCosine(double x, bool wantSine)
{
    const auto bits = soft_extended_detail::BitCast<std::uint64_t>(x);
    const bool xNegative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased >= 1023 + 63) [[unlikely]]
        return 0;
    // Below 2^-32 the first correction term is under a quarter of an ulp:
    // sin x rounds to x and cos x to 1.
    if (biased < 1023 - 32) [[unlikely]]
        return wantSine ? static_cast<Extended>(x) : Extended{1};
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // |x| = m * 2^e

    unsigned k = 0;
    bool rNegative = false;
    unsigned j = 0;  // |r| = j * pi/512 +- z
    bool zNegative = false;
    U128 z;  // fraction of 2^128
    if (biased < 1023 - 9) {
        z = static_cast<U128>(m) << (e + 128);  // exact: |x| < 2^-9 needs no reduction
    } else {
        // |x| * 2/pi with 2/pi to 192 bits: the product's bit of weight 1 is
        // bit 192 - e, and the 2^-192 cut off costs under 2^-129.
        const U128 t0 = Mul64(m, kTwoOverPiBits[2]);
        const U128 t1 = Mul64(m, kTwoOverPiBits[1]);
        const U128 t2 = Mul64(m, kTwoOverPiBits[0]);
        const U128 s1 = static_cast<U128>(High(t0)) + Low(t1);
        const U128 s2 = static_cast<U128>(High(t1)) + Low(t2) + High(s1);
        const std::uint64_t w[5] = {Low(t0), Low(s1), Low(s2), High(t2) + High(s2), 0};
        const int shift = 64 - e;  // 54..125: the fraction starts at bit shift
        const int q = shift >> 6;
        const int b = shift & 63;
        const auto word = [&](int i) { return b == 0 ? w[i + q] : (w[i + q] >> b) | (w[i + q + 1] << (64 - b)); };
        U128 f = Join(word(1), word(0));
        k = static_cast<unsigned>(word(2) & 3);
        if ((High(f) >> 63) != 0) {
            f = U128{0} - f;
            ++k;
            rNegative = true;
        }
        // Close to a multiple of pi/2 the fraction has too few good bits left
        // for a 2^-110 result.
        if (f < (kOne128 << 114)) [[unlikely]]
            return ExactSineOrCosine(x, wantSine);
        j = static_cast<unsigned>((f + (kOne128 << 119)) >> 120);
        const U128 base = static_cast<U128>(j) << 120;
        zNegative = f < base;
        const U128 g = zNegative ? base - f : f - base;
        z = MulHigh128(g << 1, kPiOverTwo128);
    }

    const QuadrantChoice choice = ChooseQuadrant(wantSine, xNegative, k, rNegative);
    const SineCosineSeries series = SmallAngleSeries(MulHigh128(z, z));
    Rounded rounded{};
    bool decided;
    if (j == 0) {
        decided = choice.useSine ? TryRoundProduct(MulFull128(z, series.sineOverZ), rounded)
                                 : TryRound(series.cosine, -128, rounded);
    } else {
        const std::uint64_t* entry = &kSineCosineOfPiOver512[4 * j];
        const U128 sineA = Join(entry[0], entry[1]);
        const U128 cosineA = Join(entry[2], entry[3]);
        const U128 sineZ = MulHigh128(z, series.sineOverZ);
        U128 value;
        if (choice.useSine) {
            const U128 a = MulHigh128(sineA, series.cosine);
            const U128 b = MulHigh128(cosineA, sineZ);
            value = zNegative ? a - b : a + b;
        } else {
            const U128 a = MulHigh128(cosineA, series.cosine);
            const U128 b = MulHigh128(sineA, sineZ);
            value = zNegative ? a + b : a - b;
        }
        decided = TryRoundFraction(value, rounded);
    }
    if (!decided) [[unlikely]]
        return ExactSineOrCosine(x, wantSine);
    return ExtendedFromParts(choice.negative, rounded.significand, rounded.exponent);
}

}  // namespace

Extended Sin(double x) { return SineOrCosine(x, true); }
Extended Cos(double x) { return SineOrCosine(x, false); }

namespace detail {
Extended ExactSin(double x) { return ExactSineOrCosine(x, true); }
Extended ExactCos(double x) { return ExactSineOrCosine(x, false); }
}  // namespace detail

}  // namespace pendulum
