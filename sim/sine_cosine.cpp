#include "pendulum/sim/sine_cosine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pendulum/sim/double_bits.h"
#include "pendulum/sim/wide_product.h"
#include "sine_cosine_detail.h"

// docs/sine-cosine.md derives every error bound used here; the comments name
// the bounds, the page proves them.

namespace pendulum {
namespace {

#include "sine_cosine_tables.inc"

using U128 = WideUnsigned;

constexpr U128 kOne128 = 1;

constexpr std::uint64_t High(U128 value) { return static_cast<std::uint64_t>(value >> 64); }
constexpr std::uint64_t Low(U128 value) { return static_cast<std::uint64_t>(value); }
constexpr U128 Join(std::uint64_t high, std::uint64_t low) { return (static_cast<U128>(high) << 64) | low; }
constexpr U128 Mul64(std::uint64_t a, std::uint64_t b) { return WideProduct(a, b); }

// The top half of a 128 x 128-bit product, low x low and the low halves of
// the cross products left out: at most 3 units of 2^-128 below the exact
// value.
constexpr U128 MulHigh128(U128 a, U128 b)
{
    return Mul64(High(a), High(b)) + (Mul64(High(a), Low(b)) >> 64) + (Mul64(Low(a), High(b)) >> 64);
}

constexpr int CountLeadingZeros128(U128 value)
{
    return High(value) != 0 ? std::countl_zero(High(value)) : 64 + std::countl_zero(Low(value));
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
    // Quarter turn q of sin: sin r, cos r, -sin r, -cos r; cos is sin a quarter turn on.
    const unsigned q = (k + (wantSine ? 0 : 1)) & 3;
    const bool useSine = (q & 1) == 0;
    return {useSine, ((useSine && rNegative) != (wantSine && xNegative)) != (q >= 2)};
}

struct DoubleParts {
    bool negative;
    int biased;       // the biased exponent
    std::uint64_t m;  // |x| = m * 2^e, m with its top bit (2^52) set
    int e;
};

DoubleParts Split(double x)
{
    const auto bits = DoubleBits(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    return {(bits >> 63) != 0, biased, (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52),
            biased - 1075};
}

constexpr int kFirstReducedBiased = 1023 - 32;  // below 2^-32, sin x rounds to x and cos x to 1
constexpr int kZeroFromBiased = 1023 + 63;      // from 2^63 on, both are 0 by definition

// ---------------------------------------------------------------------------
// The exact path: fractions of N words, most significant word first, in
// stages of growing N until the rounding is decided (Ziv's strategy). The
// first two stages, 320 and 640 bits, keep their words in arrays and reduce
// with the table of 2/pi. Past them the stages double in size, 1,280 bits,
// 2,560, and so on, without a last one: the sine or cosine of a double other
// than 0 is transcendental (Lindemann-Weierstrass), never a midpoint, so some
// precision always decides it. No table goes that far: those stages take
// pi/2 from Machin's formula in integers and subtract whole quarter turns
// from |x| (docs/sine-cosine.md, section 7).

template <std::size_t N>
using Words = std::array<std::uint64_t, N>;
// A fraction whose size is known at run time, for the growing stages.
using WideWords = std::vector<std::uint64_t>;
using WordSpan = std::span<std::uint64_t>;
using ConstWordSpan = std::span<const std::uint64_t>;

template <std::size_t N>
Words<N> ZerosLike(const Words<N>&)
{
    return {};
}
WideWords ZerosLike(const WideWords& like) { return WideWords(like.size(), 0); }

// product = a * b, of a.size() + b.size() words.
void MultiplyInto(ConstWordSpan a, ConstWordSpan b, WordSpan product)
{
    std::fill(product.begin(), product.end(), 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        std::uint64_t carry = 0;
        for (std::size_t j = b.size(); j-- > 0;) {
            const U128 t = Mul64(a[i], b[j]) + product[i + j + 1] + carry;
            product[i + j + 1] = Low(t);
            carry = High(t);
        }
        product[i] = carry;
    }
}

template <std::size_t A, std::size_t B>
Words<A + B> Multiply(const Words<A>& a, const Words<B>& b)
{
    Words<A + B> product;
    MultiplyInto(a, b, product);
    return product;
}
WideWords Multiply(const WideWords& a, const WideWords& b)
{
    WideWords product(a.size() + b.size());
    MultiplyInto(a, b, product);
    return product;
}

// Counted in 64 bits: a growing stage has no size an int could be trusted
// to hold.
std::int64_t LeadingZeros(ConstWordSpan a)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != 0)
            return static_cast<std::int64_t>(64 * i) + std::countl_zero(a[i]);
    return static_cast<std::int64_t>(64 * a.size());
}

// out.size() words of a read from bit offset `start` counted from a's top
// bit, zeros outside a: a shift left by start, or right by -start.
void ExtractInto(ConstWordSpan a, long start, WordSpan out)
{
    const auto get = [&a](long i) -> std::uint64_t {
        return i >= 0 && i < static_cast<long>(a.size()) ? a[static_cast<std::size_t>(i)] : 0;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        const long offset = start + 64L * static_cast<long>(i);  // word holding bits offset..offset+63
        const long word = offset >= 0 ? offset / 64 : -((-offset + 63) / 64);
        const int shift = static_cast<int>(offset - word * 64);
        out[i] = shift == 0 ? get(word) : (get(word) << shift) | (get(word + 1) >> (64 - shift));
    }
}

template <std::size_t M, std::size_t N>
Words<M> Extract(const Words<N>& a, long start)
{
    Words<M> out;
    ExtractInto(a, start, out);
    return out;
}
// As many words of a from `start` as `like` has.
template <class Source, std::size_t N>
Words<N> ExtractLike(const Source& a, long start, const Words<N>&)
{
    Words<N> out;
    ExtractInto(a, start, out);
    return out;
}
template <class Source>
WideWords ExtractLike(const Source& a, long start, const WideWords& like)
{
    WideWords out(like.size());
    ExtractInto(a, start, out);
    return out;
}

template <std::size_t N, std::size_t M>
Words<N> Leading(const std::uint64_t (&table)[M])
{
    static_assert(N <= M);
    Words<N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = table[i];
    return out;
}

bool IsZero(ConstWordSpan a)
{
    for (const std::uint64_t word : a)
        if (word != 0)
            return false;
    return true;
}

// a + b or a - b, mod 2^(64 size), for a and b of one size.
template <class W>
W AddOrSubtract(const W& a, const W& b, bool subtract)
{
    W result = ZerosLike(a);
    std::uint64_t carry = 0;  // or borrow
    for (std::size_t i = a.size(); i-- > 0;) {
        const U128 t = subtract ? static_cast<U128>(a[i]) - b[i] - carry : static_cast<U128>(a[i]) + b[i] + carry;
        result[i] = Low(t);
        carry = High(t) != 0 ? 1 : 0;
    }
    return result;
}

template <class W>
W Add(const W& a, const W& b)
{
    return AddOrSubtract(a, b, false);
}
template <class W>
W Subtract(const W& a, const W& b)
{
    return AddOrSubtract(a, b, true);
}

// a / divisor, truncated: short of the quotient by under one unit of the
// last word.
template <class W>
W DivideSmall(const W& a, std::uint64_t divisor)
{
    W quotient = ZerosLike(a);
    std::uint64_t remainder = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const U128 t = Join(remainder, a[i]);
        quotient[i] = Low(t / divisor);
        remainder = Low(t % divisor);
    }
    return quotient;
}

// The alternating series sum_{k>=0} (-1)^k u^k / (2k+s)! for s = 1 (sin r / r)
// or s = 0 (cos r), with u = r^2 < 1 as a fraction; the result lies in
// (1/2, 1) and comes back as a fraction. Each term is truncated once by the
// division and once by the product; the next division shrinks what came
// before by 12 or more, so no term is off by as much as 1.14 units and the
// sum of K terms by 1.14 K (docs/sine-cosine.md, section 7).
template <class W>
W AlternatingSeries(const W& u, int s)
{
    W positive = ZerosLike(u);
    W negative = ZerosLike(u);
    W term = u;
    for (std::uint64_t k = 1; !IsZero(term); ++k) {
        term = DivideSmall(term, (2 * k - 1 + s) * (2 * k + s));
        W& sum = k % 2 == 1 ? negative : positive;
        sum = Add(sum, term);
        term = ExtractLike(Multiply(term, u), 0, u);
    }
    const W tail = Subtract(negative, positive);  // 1 - series, small and positive
    W one = ZerosLike(u);
    if (IsZero(tail)) {  // the series is 1 - (less than a unit): keep it below 1
        one[one.size() - 1] = 1;
        return Subtract(ZerosLike(u), one);
    }
    return Subtract(ZerosLike(u), tail);
}

// A stage's value is within 1.27 K + 7.7 units of its last word, K the
// series' terms: under 49 at 320 bits and 79 at 640 (docs/sine-cosine.md,
// section 7). A margin of 2^16 is hundreds of times that, and still leaves
// undecided only one call in 2^238 at 320 bits.
constexpr int kExactMarginBits = 16;

// A growing stage's margin. Its error, under 1.27 K + 7.7 units with K <= 16N
// terms, grows like N; 2^margin > 2^16 N^2 stays tens of thousands of times
// above it for every N, however large (docs/sine-cosine.md, section 7).
int GrowingMarginBits(std::size_t words) { return kExactMarginBits + 2 * static_cast<int>(std::bit_width(words)); }

// Rounds mantissa * 2^exponent (mantissa normalized) only where the midpoint
// lies at least 2^(marginBits + 1) units of its last word away, so that an
// error below that cannot change the rounding.
template <class W>
bool TryRoundWide(const W& mantissa, int exponent, int marginBits, Rounded& rounded)
{
    std::uint64_t significand = mantissa[0];
    W rest = mantissa;
    rest[0] = 0;
    W half = ZerosLike(mantissa);
    half[1] = std::uint64_t{1} << 63;
    const bool above = rest > half;
    const W distance = above ? Subtract(rest, half) : Subtract(half, rest);
    if (LeadingZeros(distance) >= static_cast<std::int64_t>(64 * mantissa.size()) - marginBits - 1)
        return false;
    exponent -= 64;
    if (above && ++significand == 0) {
        significand = std::uint64_t{1} << 63;
        ++exponent;
    }
    rounded = {significand, exponent};
    return true;
}

// What every stage does once |x| = k pi/2 + r: sin x or cos x from the
// series of sin|r| or cos|r|, rounded unless the stage's margin holds a
// midpoint. |r| = r * 2^(rExponent - 64N), r normalized.
template <class W>
bool SeriesAndRound(const DoubleParts& x, bool wantSine, unsigned k, bool rNegative, const W& r, int rExponent,
                    int marginBits, Rounded& rounded, bool& negative)
{
    const QuadrantChoice choice = ChooseQuadrant(wantSine, x.negative, k, rNegative);
    negative = choice.negative;
    const W u = ExtractLike(Multiply(r, r), 2L * rExponent, r);
    if (choice.useSine) {
        const auto product = Multiply(r, AlternatingSeries(u, 1));
        const auto top = static_cast<int>(LeadingZeros(product));  // 0 or 1: the series lies in (1/2, 1)
        return TryRoundWide(ExtractLike(product, top, r), rExponent - top, marginBits, rounded);
    }
    return TryRoundWide(AlternatingSeries(u, 0), 0, marginBits, rounded);
}

// One of the first two stages, at N words (64N bits). The reduction takes
// 2N words of 2/pi: enough for every double below 2^63, whose fraction of a
// quarter turn is never below 2^-62 (docs/sine-cosine.md).
template <std::size_t N>
bool ExactStage(const DoubleParts& x, bool wantSine, int marginBits, Rounded& rounded, bool& negative)
{
    unsigned k = 0;
    bool rNegative = false;
    Words<N> r{};  // |r| = r * 2^(rExponent - 64N), normalized
    int rExponent = 0;
    if (x.biased < 1022) {  // |x| < 1/2: no reduction
        r[0] = x.m << 11;
        rExponent = x.e + 53;
    } else {
        // |x| * 2/pi = product * 2^(e - 128N); the bit of weight 1 is at offset 63 + e.
        const Words<2 * N + 1> product = Multiply(Words<1>{x.m}, Leading<2 * N>(kTwoOverPiBits));
        const int unitOffset = 63 + x.e;
        k = static_cast<unsigned>(Extract<1>(product, unitOffset - 63)[0] & 3);
        Words<2 * N> fraction = Extract<2 * N>(product, unitOffset + 1);
        if ((fraction[0] >> 63) != 0) {
            ++k;
            rNegative = true;
            fraction = Subtract(Words<2 * N>{}, fraction);
        }
        const auto zeros = static_cast<int>(LeadingZeros(fraction));  // under 62: f >= 2^-61.14
        const Words<N> f = Extract<N>(fraction, zeros);               // |f| = f * 2^(-64N - zeros)
        const Words<2 * N> scaled = Multiply(f, Leading<N>(kPiOverTwoBits));
        const auto top = static_cast<int>(LeadingZeros(scaled));  // 0 or 1: pi/2 lies in (1, 2)
        r = Extract<N>(scaled, top);
        rExponent = 1 - top - zeros;
    }
    return SeriesAndRound(x, wantSine, k, rNegative, r, rExponent, marginBits, rounded, negative);
}

// pi/2 as a fixed-point number of one word above the binary point and
// `words` below, within 1.001 units of its last word of pi/2 (below it,
// unless the 64 bits of pi/2 after the kept ones start with some 50 ones):
// Machin's pi/4 = 4 arctan(1/5) - arctan(1/239) with
// arctan(1/n) = sum_k (-1)^k / ((2k+1) n^(2k+1)), summed with a guard word
// whose truncations stay below a thousandth of a unit of the words kept.
WideWords HalfPi(std::size_t words)
{
    // scale * arctan(1/n) with one integer word, `words` fraction words and
    // the guard word.
    const auto scaledArctanInverse = [words](std::uint64_t scale, std::uint64_t n) {
        WideWords power(words + 2, 0);
        power[0] = scale;
        power = DivideSmall(power, n);  // scale / n^(2k+1)
        WideWords positive = power;
        WideWords negative(power.size(), 0);
        for (std::uint64_t k = 1;; ++k) {
            power = DivideSmall(power, n * n);
            if (IsZero(power))
                break;
            WideWords& sum = k % 2 == 1 ? negative : positive;
            sum = Add(sum, DivideSmall(power, 2 * k + 1));
        }
        return Subtract(positive, negative);
    };
    WideWords halfPi = Subtract(scaledArctanInverse(8, 5), scaledArctanInverse(2, 239));
    halfPi.pop_back();  // the guard word
    return halfPi;
}

// One growing stage at `words` words. k, the quarter turns, comes from 128
// bits of 2/pi: the nearest whole number to |x| 2/pi, or where that lies
// within 2^-65 of a half, one of the two nearest, so |r| <= (1/2 + 2^-65)
// pi/2. Then r = |x| - k pi/2 in fixed point, exact but for k times the
// error of pi/2, which |r| >= 2^-60.49 (the closest approach,
// docs/sine-cosine.md, section 7) keeps below 2^(-64 words - 4.5) relative.
bool GrowingStage(const DoubleParts& x, bool wantSine, std::size_t words, int marginBits, Rounded& rounded,
                  bool& negative)
{
    unsigned k = 0;
    bool rNegative = false;
    WideWords r(words, 0);
    int rExponent = 0;
    if (x.biased < 1022) {
        r[0] = x.m << 11;
        rExponent = x.e + 53;
    } else {
        const Words<3> estimate = Multiply(Words<1>{x.m}, Leading<2>(kTwoOverPiBits));
        const int unitOffset = 63 + x.e;
        const std::uint64_t quarterTurns =
            Extract<1>(estimate, unitOffset - 63)[0] + (Extract<1>(estimate, unitOffset + 1)[0] >> 63);
        k = static_cast<unsigned>(quarterTurns & 3);
        // |x| and k pi/2 with one word above the binary point and words + 2
        // below; |x| = m 2^e, below 2^63, fits the first word whole.
        const WideWords halfPi = HalfPi(words + 2);
        WideWords turns = Multiply(WideWords{quarterTurns}, halfPi);
        turns.erase(turns.begin());  // below 2^64: the first word is 0
        WideWords absX(turns.size(), 0);
        ExtractInto(Words<1>{x.m}, x.e, absX);
        WideWords difference = Subtract(absX, turns);
        if ((difference[0] >> 63) != 0) {
            rNegative = true;
            difference = Subtract(WideWords(difference.size(), 0), difference);
        }
        const auto zeros = static_cast<int>(LeadingZeros(difference));  // under 125: |r| >= 2^-60.49
        r = ExtractLike(difference, zeros, r);
        rExponent = 64 - zeros;
    }
    return SeriesAndRound(x, wantSine, k, rNegative, r, rExponent, marginBits, rounded, negative);
}

// The first growing stage's words; each next one has twice as many.
constexpr std::size_t kFirstGrowingWords = 20;

Extended ExactSineOrCosine(double value, bool wantSine, int extraMarginBits = 0)
{
    const DoubleParts x = Split(value);
    if (x.biased >= kZeroFromBiased)
        return 0;
    if (x.biased == 0)  // zero or subnormal: sin x rounds to x, cos x to 1
        return wantSine ? static_cast<Extended>(value) : Extended{1};
    Rounded rounded{};
    bool negative = false;
    // A stage leaves a call undecided only where the value lies within
    // 2^(margin + 65 - 64N) of an ulp from a midpoint, for about one call in
    // 2^(64N - 66 - margin): 2^238 at 320 bits, 2^558 at 640
    // (docs/sine-cosine.md, section 7). No argument has been seen to get
    // past 640 bits.
    const int margin = kExactMarginBits + extraMarginBits;
    if (!ExactStage<5>(x, wantSine, margin, rounded, negative) &&
        !ExactStage<10>(x, wantSine, margin, rounded, negative)) {
        for (std::size_t words = kFirstGrowingWords;
             !GrowingStage(x, wantSine, words, GrowingMarginBits(words) + extraMarginBits, rounded, negative);
             words *= 2) {
        }
    }
    return ExtendedFromParts(negative, rounded.significand, rounded.exponent);
}

// ---------------------------------------------------------------------------
// The fast path: one multiplication of m by a 192-bit window of 2/pi chosen
// by the exponent gives f, the fraction of a quarter turn, short by under
// 1.001 units of 2^-126. Sine and cosine both become S(g) = sin(g pi/2),
// g = f or 1 - f; the node below, A = j * pi/1024, leaves h = g - j/512
// quarter turns, 0 <= h < 2^-9, and S(g) = sin(A + h pi/2) is a Taylor
// polynomial in h whose coefficients the table holds for each node. Near 0
// (j = 0), g times the series of S(g)/g keeps the relative precision
// instead. Every value carries a proven error bound (docs/sine-cosine.md);
// the rounding is decided from it unless a midpoint lies within the bound,
// which the exact path then settles.

constexpr int kWindowFirstExponent = -84;
static_assert(sizeof kReductionWindows / sizeof kReductionWindows[0] == 10 - kWindowFirstExponent + 1);

// The rounding tests' margins, in units of 2^-127 of the Taylor sum before
// normalization, and of 2^-128 of the normalized mantissa near zero: each a
// power of two at least three times the proven error bound.
constexpr std::uint64_t kShortTaylorBand = std::uint64_t{1} << 50;   // 2^-77 absolute, bound 2^-78.6
constexpr std::uint64_t kTaylorBand = std::uint64_t{1} << 39;        // 2^-88 absolute, bound 2^-90.5
constexpr std::uint64_t kSineNearZeroBand = std::uint64_t{1} << 41;  // 2^-87 relative, bound 2^-88.9
constexpr std::uint64_t kNearOneBand = std::uint64_t{1} << 57;       // 2^-70 absolute, bound 2^-71.7

// Below 2^-36 quarter turns the reduction's 2^-126 leaves too few good bits
// of the sine; within 2^-36 of a quarter turn the sine rounds to 1.
constexpr U128 kSmallestFastFraction = kOne128 << 90;
constexpr U128 kLargestFastFraction = (kOne128 << 126) - kSmallestFastFraction;

// mantissa * 2^exponent, the mantissa's top bit set, within band units of
// its last bit from the exact value.
struct Approximation {
    U128 mantissa;
    int exponent;
    std::uint64_t band;
};

// The rounding of an approximation, or nothing when a midpoint lies within
// its band.
inline bool TryRound(const Approximation& value, Rounded& rounded)
{
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    const std::uint64_t rest = Low(value.mantissa);
    // |rest - half| <= band, without a branch on which side rest lies.
    if (rest - (kHalf - value.band) <= 2 * value.band) [[unlikely]]
        return false;
    const std::uint64_t significand = High(value.mantissa) + (rest >> 63);
    if (significand == 0) [[unlikely]]  // rounded up to the next power of two
        rounded = {kHalf, value.exponent + 65};
    else
        rounded = {significand, value.exponent + 64};
    return true;
}

// value >> shift for shifts up to 255.
constexpr U128 ShiftRight(U128 value, int shift) { return shift >= 128 ? 0 : WideShiftRight(value, shift); }

// value << shift for shifts of 0 to 63, in two words: the compiler cannot
// know that the shift stays below 64 and would handle larger ones too.
constexpr U128 ShiftLeftSmall(U128 value, int shift)
{
    return Join((High(value) << shift) | ((Low(value) >> 1) >> (63 - shift)), Low(value) << shift);
}

// The first try at a node, good to 2^-78.6: it decides all but about one
// call in 1,400, which then take the longer polynomial below. Degree 7,
// with only c0 + c1 h in 128-bit words:
//   c0 + c1 h - h^2 P,   P = (c2 + c3 h) - h^2 (c4 + c5 h) + h^4 (c6 + c7 h),
// P in one word, units of 2^-63 (c2 exceeds 1), from c2's high word.
inline Approximation ShortTaylorAtNode(unsigned j, U128 hs)
{
    const std::uint64_t* c = kNodes[j];
    const std::uint64_t hh = High(hs << 9);  // h 2^73, short by under 2^-73
    // h^2 2^128 from hs = H 2^64 + L as H^2 + 2 floor(H L / 2^64), short by
    // under 3: below 2^110, with H < 2^55 and the doubled cross term in one
    // word. Then h2 = h^2 2^82.
    const U128 hSquared = Mul64(High(hs), High(hs)) + (High(Mul64(High(hs), Low(hs))) << 1);
    const std::uint64_t h2 = (High(hSquared) << 18) | (Low(hSquared) >> 46);
    const std::uint64_t h4 = High(Mul64(h2, h2));  // h^4 2^100
    const auto hTimes = [hh](std::uint64_t v) { return High(Mul64(hh, v)) >> 9; };
    const auto h2Times = [h2](std::uint64_t v) { return High(Mul64(h2, v)) >> 18; };
    const auto h4Times = [h4](std::uint64_t v) { return High(Mul64(h4, v)) >> 36; };
    const std::uint64_t p =
        c[4] + (hTimes(c[6]) >> 1) - (h2Times(c[7] + hTimes(c[8])) >> 1) + (h4Times(c[9] + hTimes(c[10])) >> 1);
    const U128 sum = Join(c[0], c[1]) + MulHigh128(hs, Join(c[2], c[3])) - (Mul64(h2, p) >> 18);
    const int shift = __builtin_clzll(High(sum));  // 1..9, as below
    return {ShiftLeftSmall(sum, shift), -127 - shift, kShortTaylorBand << shift};
}

// sin(A + h pi/2) at node A = j pi/1024, j >= 1, for 0 <= h < 2^-9, h = hs 2^-128
// exactly: the Taylor polynomial c0 + c1 h - c2 h^2 - c3 h^3 + c4 h^4 + ... + c8 h^8 as
//   c0 + h (c1 - h (c2 + c3 h)) + h^4 R,   R = (c4 + c5 h) - h^2 ((c6 + c7 h) - h^2 c8),
// every factor of a product positive. The first part takes 128-bit words in
// units of 2^-127; h^4 R, below 2^-38, takes 64-bit words and runs beside it.
inline Approximation TaylorAtNode(unsigned j, U128 hs)
{
    const std::uint64_t* c = kNodes[j];
    const std::uint64_t hh = High(hs << 9);        // h 2^73, short by under 2^-73
    const std::uint64_t h2 = High(Mul64(hh, hh));  // h^2 2^82
    const std::uint64_t h4 = High(Mul64(h2, h2));  // h^4 2^100
    const auto hTimes = [hh](std::uint64_t v) { return High(Mul64(hh, v)) >> 9; };
    const auto h2Times = [h2](std::uint64_t v) { return High(Mul64(h2, v)) >> 18; };
    const std::uint64_t r = c[7] + hTimes(c[8]) - h2Times(c[9] + hTimes(c[10]) - h2Times(c[11]));  // units of 2^-64
    const U128 q = Join(c[4], c[5]) + (Mul64(hh, c[6]) >> 10);                                     // c2 + c3 h
    const U128 l = Join(c[2], c[3]) - MulHigh128(hs, q);                                           // c1 - h Q
    const U128 sum = Join(c[0], c[1]) + MulHigh128(hs, l) + (static_cast<U128>(High(Mul64(h4, r))) << 27);
    // 1..9, never 0: the sum lies in (2^-9, 1). It stays below 1 because the
    // nodes stop at g = 1 - 2^-36, where S is under 1 - 2^-71.7, a gap far
    // wider than either polynomial's error.
    const int shift = __builtin_clzll(High(sum));
    return {ShiftLeftSmall(sum, shift), -127 - shift, kTaylorBand << shift};
}

// sin(g pi/2) for 2^-36 <= g < 2^-9, g = fraction * 2^-126: g times a
// series in g^2, in relative precision.
inline Approximation SineNearZero(U128 fraction)
{
    const int s = CountLeadingZeros128(fraction);  // 11..37
    const U128 fn = fraction << s;                 // g = fn 2^-(126 + s)
    // y = g^2 = sq 2^-(124 + 2s) <= 2^-18
    const U128 sq = Mul64(High(fn), High(fn)) + ((Mul64(High(fn), Low(fn)) >> 64) << 1);
    const std::uint64_t top = High(sq);
    // y v for v in units of 2^-64, in units of 2^-(64 + extra).
    const auto yTimes = [top, s](std::uint64_t v, int extra) { return ShiftRight(Mul64(top, v), 60 + 2 * s - extra); };
    const std::uint64_t* p = kSeriesAtZero;  // p1, p3 in two words each, then p5, p7, p9
    // sin(g pi/2) = g (p1 - y (p3 - y (p5 - y (p7 - y p9))))
    const std::uint64_t v7 = p[5] - Low(yTimes(p[6], 0));
    const std::uint64_t v5 = p[4] - Low(yTimes(v7, 0));
    const U128 v3 = Join(p[2], p[3]) - yTimes(v5, 64);                             // units of 2^-128
    const U128 v1 = Join(p[0], p[1]) - ShiftRight(MulHigh128(sq, v3), 2 * s - 3);  // units of 2^-127
    const U128 product = MulHigh128(fn, v1);                                       // units of 2^-(125 + s)
    const int shift = __builtin_clzll(High(product));                              // 0 or 1
    return {ShiftLeftSmall(product, shift), -125 - s - shift, kSineNearZeroBand};
}

// sin x or cos x to within band units of the mantissa's last word, or
// nothing where only the exact path will do.
struct FastResult {
    bool available;
    bool negative;
    Approximation value;
};

// Which polynomial the nodes take: the short one first, the full one when
// the short one leaves the rounding open.
enum class NodePolynomial { kShort, kFull };

template <NodePolynomial kPolynomial>
[[gnu::always_inline]] inline FastResult FastSineOrCosine(const DoubleParts& x, bool wantSine)
{
    // |x| * 2/pi * 2^190 mod 2^192 from the exponent's window: the top two
    // bits count quarter turns k, the next 126 are f. The low word of the
    // product is the low word of m * w[2] alone, so leaving it out is the
    // floor that keeps 126 bits: with the window's own truncation, f is
    // short by less than 1 + 2^-11 units of 2^-126.
    const std::uint64_t* w = kReductionWindows[x.e - kWindowFirstExponent];
    const U128 middle = Mul64(x.m, w[1]);
    const U128 low = static_cast<U128>(Low(middle)) + High(Mul64(x.m, w[2]));
    const std::uint64_t top = High(middle) + x.m * w[0] + High(low);
    const U128 f = Join(top & ((std::uint64_t{1} << 62) - 1), Low(low));
    // |x| = k pi/2 + r, r = f pi/2. Quarter turn q of sin is sin r, cos r,
    // -sin r, -cos r; cos is sin a quarter turn on. Both come from
    // S(g) = sin(g pi/2): sin r = S(f), cos r = S(1 - f).
    const unsigned q = (static_cast<unsigned>(top >> 62) + (wantSine ? 0 : 1)) & 3;
    const bool useSine = (q & 1) == 0;
    const bool negative = (q >= 2) != (wantSine && x.negative);
    // 1 - f as the complement of f's 126 bits, 2^126 - 1 - f: one unit of
    // 2^-126 below 1 - f, which leaves g within 1.001 units of the truth, as
    // f is. With a mask: the quadrant is as good as random from call to
    // call, and a branch on it would be mispredicted.
    const std::uint64_t mirror = static_cast<std::uint64_t>(useSine) - 1;
    const U128 g = f ^ Join(mirror >> 2, mirror);
    // The node below, 0..511. The first and the last node, where the
    // special cases lie, share one test, taken once in 256 calls.
    const auto j = static_cast<unsigned>(High(g) >> 53);
    if (j - 1 >= 510) [[unlikely]] {
        if (g > kLargestFastFraction)  // within 2^-36 quarter turns of 1: S(g) is 1 less under 2^-71.7
            return {true, negative, {kOne128 << 127, -127, kNearOneBand}};
        if (j == 0) {
            if (g >= kSmallestFastFraction)
                return {true, negative, SineNearZero(g)};
            return {false, negative, {}};
        }
    }
    // h = g - j/512 in units of 2^-128: g's bits below the node's.
    const U128 hs = Join(High(g) & ((std::uint64_t{1} << 53) - 1), Low(g)) << 2;
    if constexpr (kPolynomial == NodePolynomial::kShort)
        return {true, negative, ShortTaylorAtNode(j, hs)};
    else
        return {true, negative, TaylorAtNode(j, hs)};
}

// The rare second try, out of line so that the first keeps its registers:
// the full polynomial, then the exact path.
[[gnu::noinline]] Extended SineOrCosineUndecided(double value, bool wantSine)
{
    const FastResult fast = FastSineOrCosine<NodePolynomial::kFull>(Split(value), wantSine);
    Rounded rounded;
    if (!fast.available || !TryRound(fast.value, rounded)) [[unlikely]]
        return ExactSineOrCosine(value, wantSine);
    return ExtendedFromParts(fast.negative, rounded.significand, rounded.exponent);
}

[[gnu::always_inline]] inline Extended SineOrCosine(double value, bool wantSine)
{
    const DoubleParts x = Split(value);
    if (x.biased >= kZeroFromBiased) [[unlikely]]
        return 0;
    // Below 2^-32 the first correction term is under a quarter of an ulp:
    // sin x rounds to x and cos x to 1.
    if (x.biased < kFirstReducedBiased) [[unlikely]]
        return wantSine ? static_cast<Extended>(value) : Extended{1};
    const FastResult fast = FastSineOrCosine<NodePolynomial::kShort>(x, wantSine);
    Rounded rounded;
    if (!fast.available || !TryRound(fast.value, rounded)) [[unlikely]]
        return SineOrCosineUndecided(value, wantSine);
    return ExtendedFromParts(fast.negative, rounded.significand, rounded.exponent);
}

}  // namespace

Extended Sin(double x) { return SineOrCosine(x, true); }
Extended Cos(double x) { return SineOrCosine(x, false); }

namespace detail {
Extended ExactSin(double x) { return ExactSineOrCosine(x, true); }
Extended ExactCos(double x) { return ExactSineOrCosine(x, false); }
Extended ExactSineOrCosineWithWiderMargins(double x, bool sine, int extraMarginBits)
{
    return ExactSineOrCosine(x, sine, extraMarginBits);
}
std::vector<std::uint64_t> HalfPiWords(std::size_t words) { return HalfPi(words); }

FastApproximation FastApproximationOf(double value, bool wantSine, bool shortPolynomial)
{
    const DoubleParts x = Split(value);
    if (x.biased >= kZeroFromBiased || x.biased < kFirstReducedBiased)
        return {};
    const FastResult fast = shortPolynomial ? FastSineOrCosine<NodePolynomial::kShort>(x, wantSine)
                                            : FastSineOrCosine<NodePolynomial::kFull>(x, wantSine);
    if (!fast.available)
        return {};
    Rounded rounded;
    return {true,
            TryRound(fast.value, rounded),
            fast.negative,
            High(fast.value.mantissa),
            Low(fast.value.mantissa),
            fast.value.exponent,
            fast.value.band};
}
}  // namespace detail

}  // namespace pendulum
