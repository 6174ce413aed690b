#pragma once

// The run's arithmetic: 80-bit extended values with explicit checks in place
// of hardware traps. Every check sits where a stored value, a quotient or an
// integer conversion could otherwise turn into an infinity, a NaN or the x87
// "integer indefinite", so no such value ever reaches a state or a record.

//
// Extended is long double where that is the x87 format and the software type
// everywhere else (or when PENDULUM_SOFT_EXTENDED asks for it on x86, to
// check one against the other); both give the same bits.

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "pendulum/sim/run_errors.h"
#include "pendulum/sim/soft_extended.h"

#if defined(PENDULUM_SOFT_EXTENDED) || !(defined(__x86_64__) || defined(__i386__)) || LDBL_MANT_DIG != 64
#define PENDULUM_EXTENDED_IS_SOFTWARE 1
#else
#define PENDULUM_EXTENDED_IS_SOFTWARE 0
#endif

namespace pendulum {

#if PENDULUM_EXTENDED_IS_SOFTWARE
using Extended = SoftExtended;
#else
using Extended = long double;
#endif
inline constexpr bool kSoftwareExtended = PENDULUM_EXTENDED_IS_SOFTWARE != 0;

// The value's ten bytes as the x87 stores them.
struct ExtendedBits {
    std::uint16_t signAndExponent = 0;
    std::uint64_t significand = 0;

    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

inline ExtendedBits BitsOf(Extended value)
{
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return {value.SignAndExponent(), value.Significand()};
#else
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.signAndExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof bits.significand,
                sizeof bits.signAndExponent);
    return bits;
#endif
}

inline bool IsFinite(Extended value)
{
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return value.IsFinite();
#else
    return value - value == 0;
#endif
}

// Correctly rounded, as the x87's fsqrt.
inline Extended SquareRoot(Extended value)
{
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return Sqrt(value);
#else
    return __builtin_sqrtl(value);
#endif
}

// The extended value significand * 2^exponent, the significand's top bit
// set; the value must be a normal number. Built from its bits, so it is
// exact, and usable for constants.
constexpr Extended ExtendedFromParts(bool negative, std::uint64_t significand, int exponent)
{
    const auto signAndExponent = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + 63 + 16383));
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return SoftExtended::FromBits(signAndExponent, significand);
#else
    if (std::is_constant_evaluated()) {
        // Scaling by powers of two is exact for a normal result.
        long double result = static_cast<long double>(significand);
        long double factor = exponent < 0 ? 0.5L : 2.0L;
        for (unsigned n = static_cast<unsigned>(exponent < 0 ? -exponent : exponent); n != 0;) {
            if ((n & 1) != 0)
                result *= factor;
            n >>= 1;
            if (n != 0)
                factor *= factor;
        }
        return negative ? -result : result;
    }
    long double result;
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof significand, &signAndExponent,
                sizeof signAndExponent);
    return result;
#endif
}

// Rounds to the nearest double, ties to even; a result beyond the double
// range is the run's overflow error rather than an infinity.
[[gnu::always_inline]] inline double StoreDouble(Extended value)
{
    const double stored = static_cast<double>(value);
    if (stored > std::numeric_limits<double>::max() || stored < -std::numeric_limits<double>::max()) [[unlikely]]
        ThrowOverflow();
    return stored;
}

// 0/0 is an invalid operation, anything else over 0 a division by zero.
inline Extended Divide(Extended dividend, Extended divisor)
{
    if (divisor == 0) [[unlikely]] {
        if (dividend == 0)
            ThrowInvalidOp();
        ThrowZeroDivide();
    }
    return dividend / divisor;
}

// Nearest integer, ties to even, as a signed 64-bit integer. The bounds are
// those of the rounded value: 2^63 - 0.5 is a tie that goes to the even 2^63.
inline constexpr Extended kTwoTo63 = Extended(std::uint64_t{1} << 63);
inline constexpr Extended kRoundingLimit = kTwoTo63 - Extended(0.5);

[[gnu::always_inline]] inline std::int64_t RoundToInt64(Extended value)
{
#if PENDULUM_EXTENDED_IS_SOFTWARE
    // The comparisons cost the software type more than the rounding.
    if (value.IsNormalBelowTwoTo62()) [[likely]]
        return value.RoundToInt64();
#endif
    if (!(value >= -kTwoTo63 && value < kRoundingLimit)) [[unlikely]]
        ThrowInvalidOp();
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return value.RoundToInt64();
#else
    std::int64_t result;
    // fistp rounds by the control word, which is round-to-nearest-even.
    asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
    return result;
#endif
}

// Toward zero, as a signed 64-bit integer. A plain conversion switches the
// x87 control word to truncation and back, which stalls the unit; WrapAngle
// truncates on most steps of a rotating run, so below 2^62 this rounds under
// the run's control word and steps back toward zero instead (the same
// integer). From 2^62 on, where the rounding could leave the range, it
// converts plainly.
[[gnu::always_inline]] inline std::int64_t TruncToInt64(Extended value)
{
#if PENDULUM_EXTENDED_IS_SOFTWARE
    if (value.IsNormalBelowTwoTo62()) [[likely]]
        return value.TruncToInt64();
#endif
    if (!(value >= -kTwoTo63 && value < kTwoTo63)) [[unlikely]]
        ThrowInvalidOp();
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return value.TruncToInt64();
#else
    if (!(value > -0x1p62L && value < 0x1p62L)) [[unlikely]]
        return static_cast<std::int64_t>(value);
    std::int64_t nearest;
    asm("fistpll %0" : "=m"(nearest) : "t"(value) : "st");
    if (value >= 0 && static_cast<Extended>(nearest) > value)
        return nearest - 1;
    if (value < 0 && static_cast<Extended>(nearest) < value)
        return nearest + 1;
    return nearest;
#endif
}

// The low 32 bits of a 64-bit integer, read as two's complement.
inline std::int32_t Low32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// 32-bit two's-complement addition that wraps instead of being undefined.
inline std::int32_t WrapAdd32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

[[gnu::always_inline]] inline std::int32_t RoundToInt32Low(Extended value) { return Low32(RoundToInt64(value)); }
[[gnu::always_inline]] inline std::int32_t TruncToInt32Low(Extended value) { return Low32(TruncToInt64(value)); }

// The x87 control word the run's arithmetic is defined under: 64-bit
// significand, round to nearest, every exception masked. Restored at the start
// of every run so that nothing a library or an earlier error did can change
// the results. The software type needs nothing: no control word affects it.
void EnsureFloatEnvironment();

}  // namespace pendulum
