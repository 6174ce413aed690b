#pragma once

// The x87 80-bit extended format in software, for machines whose long double
// is something else (ARM64, WebAssembly; a compiler with unsigned __int128,
// which rules out MSVC for now): 64-bit significand with an
// explicit integer bit, 15-bit exponent with bias 16383, gradual underflow,
// round to nearest with ties to even, and the x87's answers for overflow
// (infinity), invalid operations (the negative "indefinite" NaN) and integer
// conversions out of range (the integer indefinite, -2^63). Every operation
// gives the bits the x87 gives under the run's control word, which the tests
// check against the hardware. Everything is constexpr and inline, so that the
// program's constants are built at compile time and the stepper's arithmetic
// inlines into its loop.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "pendulum/sim/wide_product.h"

namespace pendulum {

class SoftExtended;

namespace soft_extended_detail {
// std::bit_cast, which the C++ library of some toolchains (Emscripten's, for
// the browser) does not have yet; the builtin is what it is made of.
template <class To, class From>
constexpr To BitCast(const From& from)
{
    return __builtin_bit_cast(To, from);
}

constexpr SoftExtended FromDouble(double value);
constexpr SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude);
constexpr SoftExtended Add(SoftExtended x, SoftExtended y, bool subtract);
constexpr SoftExtended Multiply(SoftExtended x, SoftExtended y);
constexpr SoftExtended Divide(SoftExtended x, SoftExtended y);
constexpr std::partial_ordering Compare(SoftExtended x, SoftExtended y);
constexpr double ToDouble(SoftExtended x);
constexpr std::int64_t ToInt64(SoftExtended x, bool truncate);
constexpr SoftExtended SquareRoot(SoftExtended x);
}  // namespace soft_extended_detail

class SoftExtended {
public:
    constexpr SoftExtended() = default;  // +0
    // Exact, as the x87 loads a double or an integer of up to 64 bits.
    [[gnu::always_inline]] constexpr SoftExtended(double value) : SoftExtended(soft_extended_detail::FromDouble(value))
    {}
    // A long double would silently pass through double; it is a mistake.
    SoftExtended(long double) = delete;
    template <std::integral Integer>
    constexpr SoftExtended(Integer value) : SoftExtended(FromInteger(value))
    {}
    static constexpr SoftExtended FromBits(std::uint16_t signAndExponent, std::uint64_t significand)
    {
        SoftExtended result;
        result.signAndExponent_ = signAndExponent;
        result.significand_ = significand;
        return result;
    }

    constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    [[gnu::always_inline]] friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b)
    {
        return soft_extended_detail::Add(a, b, false);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b)
    {
        return soft_extended_detail::Add(a, b, true);
    }
    [[gnu::always_inline]] friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b)
    {
        return soft_extended_detail::Multiply(a, b);
    }
    friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b)
    {
        return soft_extended_detail::Divide(a, b);
    }
    constexpr SoftExtended operator-() const { return FromBits(signAndExponent_ ^ 0x8000, significand_); }
    [[gnu::always_inline]] constexpr SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    [[gnu::always_inline]] constexpr SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    [[gnu::always_inline]] constexpr SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered, +0 equals -0.
    [[gnu::always_inline]] friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b)
    {
        return soft_extended_detail::Compare(a, b);
    }
    [[gnu::always_inline]] friend constexpr bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }

    // Rounded to the nearest double, ties to even, as a store of the value
    // (overflow gives an infinity; the run's StoreDouble checks for it).
    [[gnu::always_inline]] constexpr double ToDouble() const { return soft_extended_detail::ToDouble(*this); }
    [[gnu::always_inline]] constexpr explicit operator double() const { return ToDouble(); }
    // To the nearest integer, ties to even, and toward zero; the integer
    // indefinite -2^63 when the result does not fit, as the x87 stores it.
    [[gnu::always_inline]] constexpr std::int64_t RoundToInt64() const
    {
        return soft_extended_detail::ToInt64(*this, false);
    }
    [[gnu::always_inline]] constexpr std::int64_t TruncToInt64() const
    {
        return soft_extended_detail::ToInt64(*this, true);
    }

    // Normal and below 2^62 in magnitude: a conversion to a 64-bit integer
    // needs no range check.
    constexpr bool IsNormalBelowTwoTo62() const
    {
        const int biased = signAndExponent_ & 0x7fff;
        return biased != 0 && biased < 16383 + 62 && (significand_ >> 63) != 0;
    }
    constexpr bool IsNaN() const { return (signAndExponent_ & 0x7fff) == 0x7fff && (significand_ << 1) != 0; }
    constexpr bool IsFinite() const { return (signAndExponent_ & 0x7fff) != 0x7fff; }

private:
    template <std::integral Integer>
    static constexpr SoftExtended FromInteger(Integer value)
    {
        const auto magnitude = static_cast<std::uint64_t>(value);
        if constexpr (std::is_signed_v<Integer>) {
            if (value < 0)
                return soft_extended_detail::FromMagnitude(true, 0 - magnitude);
        }
        return soft_extended_detail::FromMagnitude(false, magnitude);
    }

    std::uint16_t signAndExponent_ = 0;
    std::uint64_t significand_ = 0;
};

// As the x87's fsqrt: correctly rounded.
constexpr SoftExtended Sqrt(SoftExtended x) { return soft_extended_detail::SquareRoot(x); }

namespace soft_extended_detail {

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::int64_t kIntegerIndefinite = std::numeric_limits<std::int64_t>::min();

// A binary format for rounding: precision, bias and the all-ones exponent.
struct Format {
    int precision;
    int bias;
    int maxBiased;
};
constexpr Format kExtendedFormat{64, 16383, 0x7fff};
constexpr Format kDoubleFormat{53, 1023, 0x7ff};

enum class Kind { Zero, Finite, Infinity, NaN };

// A value as sign, kind and, when finite, significand * 2^exponent with the
// significand's top bit set.
struct Unpacked {
    bool negative = false;
    Kind kind = Kind::Zero;
    int exponent = 0;
    std::uint64_t significand = 0;
    bool unsupported = false;  // an encoding the x87 refuses (an unnormal)
};

constexpr Unpacked Unpack(SoftExtended x)
{
    Unpacked u;
    u.negative = (x.SignAndExponent() & 0x8000) != 0;
    const int biased = x.SignAndExponent() & 0x7fff;
    const std::uint64_t significand = x.Significand();
    if (biased != 0 && (significand & kIntegerBit) == 0) {
        // Without the integer bit, an encoding the x87 refuses as an invalid
        // operand: an unnormal, a pseudo-zero, a pseudo-infinity or a
        // pseudo-NaN.
        u.kind = Kind::NaN;
        u.unsupported = true;
        return u;
    }
    if (biased == 0x7fff) {
        u.kind = (significand << 1) == 0 ? Kind::Infinity : Kind::NaN;
        u.significand = significand;
        return u;
    }
    if (significand == 0) {
        u.kind = Kind::Zero;
        return u;
    }
    // A denormal (or pseudo-denormal) counts with the smallest exponent.
    const int shift = std::countl_zero(significand);
    u.kind = Kind::Finite;
    u.significand = significand << shift;
    u.exponent = (biased == 0 ? 1 : biased) - kExtendedFormat.bias - 63 - shift;
    return u;
}

// The default NaN of an invalid operation, negative and quiet.
constexpr SoftExtended kIndefinite = SoftExtended::FromBits(0xffff, kIntegerBit | kQuietBit);

constexpr SoftExtended Infinity(bool negative)
{
    return SoftExtended::FromBits(negative ? 0xffff : 0x7fff, kIntegerBit);
}
constexpr SoftExtended Zero(bool negative) { return SoftExtended::FromBits(negative ? 0x8000 : 0, 0); }

// A rounded result in a format: the biased exponent and the significand as
// the format stores it (the extended format's with its integer bit).
struct Rounded {
    int biased = 0;
    std::uint64_t significand = 0;
    bool infinite = false;
};

// m * 2^exponent (m not 0), with sticky standing for nonzero bits below m,
// rounded to nearest with ties to even into the format, with gradual
// underflow and overflow to infinity.
constexpr Rounded RoundTo(const Format& format, U128 m, int exponent, bool sticky)
{
    const int top = (std::uint64_t(m >> 64) != 0) ? 127 - std::countl_zero(std::uint64_t(m >> 64))
                                                  : 63 - std::countl_zero(std::uint64_t(m));
    m = WideShiftLeft(m, 127 - top);
    exponent -= 127 - top;
    // Now m's top bit has the weight 2^(exponent + 127).
    int biased = exponent + 127 + format.bias;
    int drop = 128 - format.precision;
    if (biased < 1) {
        drop += 1 - biased;
        biased = 0;
    }
    std::uint64_t kept = 0;
    bool up = false;
    if (drop > 128) {
        up = false;  // below half the smallest step: rounds to zero
    } else if (drop == 128) {
        const bool half = (m >> 127) != 0;
        up = half && ((m << 1) != 0 || sticky);
    } else {
        kept = static_cast<std::uint64_t>(WideShiftRight(m, drop));
        const U128 rest = drop == 0 ? U128{0} : m & (WideShiftLeft(1, drop) - 1);
        const U128 half = drop == 0 ? U128{0} : WideShiftLeft(1, drop - 1);
        if (drop > 0)
            up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
    }
    if (up)
        ++kept;
    const std::uint64_t full = format.precision == 64 ? 0 : std::uint64_t{1} << format.precision;
    if (format.precision == 64 ? (up && kept == 0) : kept == full) {
        kept = std::uint64_t{1} << (format.precision - 1);  // carried into a new binade
        ++biased;
    } else if (biased == 0 && kept >> (format.precision - 1) != 0) {
        biased = 1;  // a subnormal rounded up to the smallest normal
    }
    if (biased >= format.maxBiased)
        return {format.maxBiased, 0, true};
    return {biased, kept, false};
}

[[gnu::noinline]] constexpr SoftExtended PackExtendedGeneral(bool negative, U128 m, int exponent, bool sticky)
{
    if (m == 0)
        return Zero(negative);
    const Rounded r = RoundTo(kExtendedFormat, m, exponent, sticky);
    if (r.infinite)
        return Infinity(negative);
    return SoftExtended::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | r.biased), r.significand);
}

// Inlined into every operation: the common case, a result in the normal
// range with at least 64 bits, rounded in two words after one normalising
// shift; the rest goes the general way.
[[gnu::always_inline]] constexpr SoftExtended PackExtended(bool negative, U128 m, int exponent, bool sticky)
{
    const auto high = static_cast<std::uint64_t>(m >> 64);
    if (high != 0) [[likely]] {
        const int shift = std::countl_zero(high);
        const int biased = exponent + 127 - shift + kExtendedFormat.bias;
        if (biased >= 1 && biased < kExtendedFormat.maxBiased - 1) [[likely]] {
            // m << shift in two words, without a branch: shift < 64, and the
            // low word's top bits move up in two steps because a shift by 64
            // is not defined.
            const auto low = static_cast<std::uint64_t>(m);
            std::uint64_t kept = (high << shift) | ((low >> 1) >> (63 - shift));
            const std::uint64_t rest = low << shift;
            int resultBiased = biased;
            if (rest > kIntegerBit || (rest == kIntegerBit && (sticky || (kept & 1) != 0))) {
                if (++kept == 0) {
                    kept = kIntegerBit;
                    ++resultBiased;
                }
            }
            return SoftExtended::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | resultBiased), kept);
        }
    }
    return PackExtendedGeneral(negative, m, exponent, sticky);
}

// The NaN an operation with a NaN operand gives, as the x87 chooses it: the
// operand quieted; of two, the quiet one if only one is, else the one with
// the larger significand, and on a tie the positive one.
constexpr SoftExtended PropagateNaN(const Unpacked& a, SoftExtended x, const Unpacked& b, SoftExtended y)
{
    if (a.unsupported || b.unsupported)
        return kIndefinite;
    const auto quiet = [](SoftExtended v) {
        return SoftExtended::FromBits(v.SignAndExponent(), v.Significand() | kQuietBit);
    };
    if (a.kind == Kind::NaN && b.kind == Kind::NaN) {
        const bool xQuiet = (x.Significand() & kQuietBit) != 0;
        const bool yQuiet = (y.Significand() & kQuietBit) != 0;
        if (xQuiet != yQuiet)
            return xQuiet ? x : y;
        if (x.Significand() != y.Significand())
            return x.Significand() > y.Significand() ? quiet(x) : quiet(y);
        return (x.SignAndExponent() & 0x8000) == 0 ? quiet(x) : quiet(y);
    }
    return a.kind == Kind::NaN ? quiet(x) : quiet(y);
}

constexpr bool MagnitudeAtLeast(const Unpacked& a, const Unpacked& b)
{
    return a.exponent != b.exponent ? a.exponent > b.exponent : a.significand >= b.significand;
}

// (high 2^64 + low) / divisor for high < divisor, with the remainder, from
// 64-bit divisions only: two digits of 32 bits, each estimated from the
// divisor's top digit and corrected at most twice (Knuth's algorithm D, in the
// form of Hacker's Delight's divlu). Where there is no wide division
// instruction this beats a 128-bit division, which is a library call there.
constexpr std::uint64_t DivideWideByDigits(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                           std::uint64_t& remainder)
{
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    constexpr std::uint64_t kDigitMask = kDigit - 1;
    const int shift = std::countl_zero(divisor);
    const std::uint64_t v = divisor << shift;
    const std::uint64_t vHigh = v >> 32;
    const std::uint64_t vLow = v & kDigitMask;
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t rest = low << shift;

    const auto digit = [&](std::uint64_t dividend, std::uint64_t next) {
        std::uint64_t q = dividend / vHigh;
        std::uint64_t r = dividend - q * vHigh;
        while (q >= kDigit || q * vLow > ((r << 32) | next)) {
            --q;
            r += vHigh;
            if (r >= kDigit)
                break;
        }
        return q;
    };
    const std::uint64_t q1 = digit(top, rest >> 32);
    const std::uint64_t middle = (top << 32) + (rest >> 32) - q1 * v;
    const std::uint64_t q0 = digit(middle, rest & kDigitMask);
    remainder = ((middle << 32) + (rest & kDigitMask) - q0 * v) >> shift;
    return (q1 << 32) | q0;
}

// The same with the processor's own wide division where there is one.
constexpr std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                   std::uint64_t& remainder)
{
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        std::uint64_t quotient = 0;
        asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor) : "cc");
        return quotient;
    }
#endif
    return DivideWideByDigits(high, low, divisor, remainder);
}

// Each operation comes in two parts: the common case of normal operands,
// inlined into its caller whole, and the rest (zeros, denormals, infinities,
// NaNs, unsupported encodings) out of line in its ...General function. Those
// take their operands as words: WebAssembly passes a structure through
// memory, and a structure passed on the rare path had kept the common path's
// values in memory as well.

constexpr bool IsNormal(SoftExtended x)
{
    const int biased = x.SignAndExponent() & 0x7fff;
    return biased != 0 && biased != 0x7fff && (x.Significand() & kIntegerBit) != 0;
}

// Aligns two significands at bits 62..125, the smaller one shifted into line
// and what falls off jammed into bit 0, which stays far below the rounding
// position even after a cancellation; then adds or subtracts.
[[gnu::always_inline]] constexpr SoftExtended AddAligned(bool negative, std::uint64_t larger, std::uint64_t smaller,
                                                         int distance, int exponent, bool sameSign)
{
    const U128 ma = static_cast<U128>(larger) << 62;
    U128 mb = static_cast<U128>(smaller) << 62;
    if (distance >= 126) {
        mb = 1;
    } else if (distance > 0) {
        const bool lost = WideShiftLeft(mb, 128 - distance) != 0;
        mb = WideShiftRight(mb, distance) | (lost ? 1 : 0);
    }
    if (sameSign)
        return PackExtended(negative, ma + mb, exponent - 62, false);
    if (ma == mb)
        return Zero(false);  // x - x is +0 when rounding to nearest
    return PackExtended(negative, ma - mb, exponent - 62, false);
}

// Add for the operands the common case leaves.
[[gnu::noinline]] constexpr SoftExtended AddGeneral(std::uint16_t xHigh, std::uint64_t xLow, std::uint16_t yHigh,
                                                    std::uint64_t yLow, bool subtract)
{
    const SoftExtended x = SoftExtended::FromBits(xHigh, xLow);
    const SoftExtended y = SoftExtended::FromBits(yHigh, yLow);
    Unpacked a = Unpack(x);
    Unpacked b = Unpack(y);
    if (subtract)
        b.negative = !b.negative;
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return PropagateNaN(a, x, b, y);
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Infinity && b.kind == Kind::Infinity && a.negative != b.negative)
            return kIndefinite;
        return Infinity(a.kind == Kind::Infinity ? a.negative : b.negative);
    }
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return Zero(a.negative && b.negative);
    // x + 0 is x, in the encoding the x87 would give it (a pseudo-denormal
    // comes back normalized).
    if (a.kind == Kind::Zero)
        return PackExtended(b.negative, b.significand, b.exponent, false);
    if (b.kind == Kind::Zero)
        return PackExtended(a.negative, a.significand, a.exponent, false);
    if (!MagnitudeAtLeast(a, b))
        std::swap(a, b);
    return AddAligned(a.negative, a.significand, b.significand, a.exponent - b.exponent, a.exponent,
                      a.negative == b.negative);
}

[[gnu::always_inline]] constexpr SoftExtended Add(SoftExtended x, SoftExtended y, bool subtract)
{
    if (IsNormal(x) && IsNormal(y)) {
        // The common case, without unpacking.
        const bool negativeX = (x.SignAndExponent() & 0x8000) != 0;
        const bool negativeY = ((y.SignAndExponent() & 0x8000) != 0) != subtract;
        const int biasedX = x.SignAndExponent() & 0x7fff;
        const int biasedY = y.SignAndExponent() & 0x7fff;
        const int offset = kExtendedFormat.bias + 63;
        if (biasedX > biasedY || (biasedX == biasedY && x.Significand() >= y.Significand()))
            return AddAligned(negativeX, x.Significand(), y.Significand(), biasedX - biasedY, biasedX - offset,
                              negativeX == negativeY);
        return AddAligned(negativeY, y.Significand(), x.Significand(), biasedY - biasedX, biasedY - offset,
                          negativeX == negativeY);
    }
    return AddGeneral(x.SignAndExponent(), x.Significand(), y.SignAndExponent(), y.Significand(), subtract);
}

// FromDouble beyond normal doubles: zeros, subnormals, infinities and NaNs.
[[gnu::noinline]] constexpr SoftExtended FromDoubleGeneral(double value)
{
    const auto bits = BitCast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (biased == 0x7ff) {
        return fraction == 0 ? Infinity(negative)
                             : SoftExtended::FromBits(static_cast<std::uint16_t>(sign | 0x7fff),
                                                      kIntegerBit | kQuietBit | (fraction << 11));
    }
    if (fraction == 0)
        return Zero(negative);
    const int leading = 63 - std::countl_zero(fraction);  // value = fraction * 2^-1074
    return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (leading - 1074 + 16383)),
                                  fraction << (63 - leading));
}

[[gnu::always_inline]] constexpr SoftExtended FromDouble(double value)
{
    const auto bits = BitCast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0 || biased == 0x7ff) [[unlikely]]
        return FromDoubleGeneral(value);
    const std::uint16_t sign = (bits >> 63) != 0 ? 0x8000 : 0;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (biased - 1023 + 16383)),
                                  ((std::uint64_t{1} << 52) | fraction) << 11);
}

constexpr SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude)
{
    if (magnitude == 0)
        return SoftExtended();
    const int shift = std::countl_zero(magnitude);
    return SoftExtended::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (63 - shift + 16383)),
                                  magnitude << shift);
}

// The correctly rounded square root: with the significand scaled to an even
// power of two in [2^126, 2^128), its integer root r has 64 bits, and the
// true root lies above r + 1/2 exactly when the remainder exceeds r.
constexpr SoftExtended SquareRoot(SoftExtended x)
{
    const Unpacked u = Unpack(x);
    if (u.kind == Kind::NaN)
        return PropagateNaN(u, x, u, x);
    if (u.kind == Kind::Zero)
        return x;
    if (u.negative)
        return kIndefinite;
    if (u.kind == Kind::Infinity)
        return x;
    const int shift = (u.exponent & 1) != 0 ? 63 : 64;
    const U128 m = static_cast<U128>(u.significand) << shift;
    std::uint64_t root = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const std::uint64_t trial = root | (std::uint64_t{1} << bit);
        if (static_cast<U128>(trial) * trial <= m)
            root = trial;
    }
    const U128 remainder = m - static_cast<U128>(root) * root;
    const int exponent = (u.exponent - shift) / 2;
    if (remainder > root) {
        if (root == ~std::uint64_t{0})
            return PackExtended(false, U128{1} << 64, exponent, false);
        ++root;
    }
    return PackExtended(false, root, exponent, false);
}

// Multiply for the operands the common case leaves.
[[gnu::noinline]] constexpr SoftExtended MultiplyGeneral(std::uint16_t xHigh, std::uint64_t xLow, std::uint16_t yHigh,
                                                         std::uint64_t yLow)
{
    const SoftExtended x = SoftExtended::FromBits(xHigh, xLow);
    const SoftExtended y = SoftExtended::FromBits(yHigh, yLow);
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return PropagateNaN(a, x, b, y);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero)
            return kIndefinite;
        return Infinity(negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero)
        return Zero(negative);
    return PackExtended(negative, WideProduct(a.significand, b.significand), a.exponent + b.exponent, false);
}

[[gnu::always_inline]] constexpr SoftExtended Multiply(SoftExtended x, SoftExtended y)
{
    if (IsNormal(x) && IsNormal(y)) {
        const bool negative = ((x.SignAndExponent() ^ y.SignAndExponent()) & 0x8000) != 0;
        const int exponent =
            (x.SignAndExponent() & 0x7fff) + (y.SignAndExponent() & 0x7fff) - 2 * (kExtendedFormat.bias + 63);
        return PackExtended(negative, WideProduct(x.Significand(), y.Significand()), exponent, false);
    }
    return MultiplyGeneral(x.SignAndExponent(), x.Significand(), y.SignAndExponent(), y.Significand());
}

constexpr SoftExtended Divide(SoftExtended x, SoftExtended y)
{
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return PropagateNaN(a, x, b, y);
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::Infinity)
        return b.kind == Kind::Infinity ? kIndefinite : Infinity(negative);
    if (b.kind == Kind::Infinity)
        return Zero(negative);
    if (b.kind == Kind::Zero)
        return a.kind == Kind::Zero ? kIndefinite : Infinity(negative);
    if (a.kind == Kind::Zero)
        return Zero(negative);
    // 64 quotient bits from one wide division, three more bit by bit, and
    // the remainder as sticky: enough to round to 64 bits.
    std::uint64_t remainder = 0;
    const std::uint64_t wide = DivideWide(a.significand >> 1, a.significand << 63, b.significand, remainder);
    U128 quotient = wide;
    U128 rest = remainder;
    for (int bit = 0; bit < 3; ++bit) {
        rest <<= 1;
        quotient <<= 1;
        if (rest >= b.significand) {
            rest -= b.significand;
            quotient |= 1;
        }
    }
    return PackExtended(negative, quotient, a.exponent - b.exponent - 63 - 3, rest != 0);
}

// Finite values in their usual encodings (no pseudo-denormal, no unnormal),
// whose magnitudes order as their exponent and significand bits do.
constexpr bool OrdersByBits(SoftExtended x)
{
    const int biased = x.SignAndExponent() & 0x7fff;
    const bool integerBit = (x.Significand() & kIntegerBit) != 0;
    return biased == 0 ? !integerBit : biased != 0x7fff && integerBit;
}

// Compare for the operands the common case leaves.
[[gnu::noinline]] constexpr std::partial_ordering CompareGeneral(std::uint16_t xHigh, std::uint64_t xLow,
                                                                 std::uint16_t yHigh, std::uint64_t yLow)
{
    const SoftExtended x = SoftExtended::FromBits(xHigh, xLow);
    const SoftExtended y = SoftExtended::FromBits(yHigh, yLow);
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (a.kind == Kind::NaN || b.kind == Kind::NaN)
        return std::partial_ordering::unordered;
    // A key that orders magnitudes: zero, then finite by exponent and
    // significand, then infinity.
    const auto rank = [](const Unpacked& u) { return u.kind == Kind::Zero ? 0 : u.kind == Kind::Finite ? 1 : 2; };
    const auto magnitude = [&](const Unpacked& u, const Unpacked& v) -> std::partial_ordering {
        if (rank(u) != rank(v))
            return rank(u) <=> rank(v);
        if (u.kind != Kind::Finite)
            return std::partial_ordering::equivalent;
        if (u.exponent != v.exponent)
            return u.exponent <=> v.exponent;
        return u.significand <=> v.significand;
    };
    if (a.kind == Kind::Zero && b.kind == Kind::Zero)
        return std::partial_ordering::equivalent;
    if (a.negative != b.negative && !(a.kind == Kind::Zero || b.kind == Kind::Zero))
        return a.negative ? std::partial_ordering::less : std::partial_ordering::greater;
    const bool aNegative = a.kind != Kind::Zero && a.negative;
    const bool bNegative = b.kind != Kind::Zero && b.negative;
    if (aNegative != bNegative)
        return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
    const std::partial_ordering order = magnitude(a, b);
    if (!aNegative)
        return order;
    return order == std::partial_ordering::less      ? std::partial_ordering::greater
           : order == std::partial_ordering::greater ? std::partial_ordering::less
                                                     : order;
}

[[gnu::always_inline]] constexpr std::partial_ordering Compare(SoftExtended x, SoftExtended y)
{
    if (OrdersByBits(x) && OrdersByBits(y)) {
        const U128 magnitudeX = (static_cast<U128>(x.SignAndExponent() & 0x7fff) << 64) | x.Significand();
        const U128 magnitudeY = (static_cast<U128>(y.SignAndExponent() & 0x7fff) << 64) | y.Significand();
        const bool negativeX = (x.SignAndExponent() & 0x8000) != 0 && magnitudeX != 0;
        const bool negativeY = (y.SignAndExponent() & 0x8000) != 0 && magnitudeY != 0;
        if (negativeX != negativeY)
            return negativeX ? std::partial_ordering::less : std::partial_ordering::greater;
        if (magnitudeX == magnitudeY)
            return std::partial_ordering::equivalent;
        return (magnitudeX < magnitudeY) != negativeX ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    return CompareGeneral(x.SignAndExponent(), x.Significand(), y.SignAndExponent(), y.Significand());
}

// ToDouble for the operands the common case leaves.
[[gnu::noinline]] constexpr double ToDoubleGeneral(std::uint16_t xHigh, std::uint64_t xLow)
{
    const SoftExtended x = SoftExtended::FromBits(xHigh, xLow);
    const Unpacked u = Unpack(x);
    const std::uint64_t sign = u.negative ? std::uint64_t{1} << 63 : 0;
    switch (u.kind) {
    case Kind::Zero:
        return BitCast<double>(sign);
    case Kind::Infinity:
        return BitCast<double>(sign | (std::uint64_t{0x7ff} << 52));
    case Kind::NaN:
        if (u.unsupported)
            return BitCast<double>(std::uint64_t{0xfff8000000000000});
        return BitCast<double>(sign | (std::uint64_t{0x7ff} << 52) | (std::uint64_t{1} << 51) |
                               ((x.Significand() >> 11) & ((std::uint64_t{1} << 52) - 1)));
    case Kind::Finite:
        break;
    }
    const Rounded r = RoundTo(kDoubleFormat, static_cast<U128>(u.significand), u.exponent, false);
    if (r.infinite)
        return BitCast<double>(sign | (std::uint64_t{0x7ff} << 52));
    return BitCast<double>(sign | (static_cast<std::uint64_t>(r.biased) << 52) |
                           (r.significand & ((std::uint64_t{1} << 52) - 1)));
}

[[gnu::always_inline]] constexpr double ToDouble(SoftExtended x)
{
    if (IsNormal(x)) {
        // Within the double's normal range: 11 bits to round off.
        const int biased = (x.SignAndExponent() & 0x7fff) - kExtendedFormat.bias + kDoubleFormat.bias;
        if (biased >= 1 && biased < kDoubleFormat.maxBiased - 1) {
            const std::uint64_t sign = (x.SignAndExponent() & 0x8000) != 0 ? std::uint64_t{1} << 63 : 0;
            std::uint64_t kept = x.Significand() >> 11;
            const std::uint64_t rest = x.Significand() & 0x7ff;
            if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0))
                ++kept;  // a carry into bit 53 moves into the exponent field below, as it should
            return BitCast<double>(sign + (static_cast<std::uint64_t>(biased - 1) << 52) + kept);
        }
    }
    return ToDoubleGeneral(x.SignAndExponent(), x.Significand());
}

// ToInt64 for the operands the common case leaves.
[[gnu::noinline]] constexpr std::int64_t ToInt64General(std::uint16_t xHigh, std::uint64_t xLow, bool truncate)
{
    const SoftExtended x = SoftExtended::FromBits(xHigh, xLow);
    const Unpacked u = Unpack(x);
    if (u.kind == Kind::Zero)
        return 0;
    if (u.kind != Kind::Finite || u.exponent > 0)
        return kIntegerIndefinite;
    // |x| = significand * 2^exponent with exponent <= 0.
    const int shift = -u.exponent;
    std::uint64_t whole = 0;
    bool up = false;
    if (shift >= 128) {
        up = false;
    } else {
        const U128 m = static_cast<U128>(u.significand) << 64;  // |x| = m * 2^(exponent - 64)
        const int drop = shift + 64;
        if (drop >= 128) {
            const bool half = drop == 128 && (m >> 127) != 0;
            up = !truncate && half && (m << 1) != 0;
        } else {
            whole = static_cast<std::uint64_t>(m >> drop);
            const U128 rest = m & ((U128{1} << drop) - 1);
            const U128 half = U128{1} << (drop - 1);
            up = !truncate && (rest > half || (rest == half && (whole & 1) != 0));
        }
    }
    if (up)
        ++whole;
    if (u.negative) {
        if (whole > kIntegerBit)
            return kIntegerIndefinite;
        return static_cast<std::int64_t>(0 - whole);
    }
    if (whole >= kIntegerBit)
        return kIntegerIndefinite;
    return static_cast<std::int64_t>(whole);
}

// The integer nearest (or toward zero), as the x87 stores it.
[[gnu::always_inline]] constexpr std::int64_t ToInt64(SoftExtended x, bool truncate)
{
    const int fractionBits = kExtendedFormat.bias + 63 - (x.SignAndExponent() & 0x7fff);
    if (IsNormal(x) && fractionBits >= 2 && fractionBits <= 63) {
        // |x| in [1, 2^62): the integer part and the fraction in one word.
        std::uint64_t whole = x.Significand() >> fractionBits;
        const std::uint64_t rest = x.Significand() & ((std::uint64_t{1} << fractionBits) - 1);
        const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
        if (!truncate && (rest > half || (rest == half && (whole & 1) != 0)))
            ++whole;
        return (x.SignAndExponent() & 0x8000) != 0 ? -static_cast<std::int64_t>(whole)
                                                   : static_cast<std::int64_t>(whole);
    }
    return ToInt64General(x.SignAndExponent(), x.Significand(), truncate);
}

}  // namespace soft_extended_detail

}  // namespace pendulum
