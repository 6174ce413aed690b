#include "large_angle_reduction.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "pendulum/sim/circle_constants.h"
#include "pendulum/sim/double_bits.h"
#include "pendulum/sim/wide_product.h"

namespace pendulum {
namespace {

constexpr int kFractionBits = 190;  // of a quarter turn, below the two bits of the quarter

std::uint64_t High(WideUnsigned value) { return static_cast<std::uint64_t>(value >> 64); }
std::uint64_t Low(WideUnsigned value) { return static_cast<std::uint64_t>(value); }

// The 64 bits of 2/pi from bit i on (bit 1 has the weight 1/2; bits from 0
// up are 0, as 2/pi < 1).
std::uint64_t TwoOverPiBitsFrom(int i)
{
    if (i < 1)
        return i <= -63 ? 0 : TwoOverPiBitsFrom(1) >> (1 - i);
    const auto word = static_cast<std::size_t>((i - 1) / 64);
    const int shift = (i - 1) % 64;
    // The core's 1280 bits of 2/pi: enough for the largest double, whose
    // 2^971 needs bits of 2/pi up to 971 + 190.
    const std::span<const std::uint64_t> twoOverPi = TwoOverPiWords();
    const std::uint64_t high = twoOverPi[word] << shift;
    return shift == 0 ? high : high | twoOverPi[word + 1] >> (64 - shift);
}

// Three words, most significant first.
struct Words192 {
    std::uint64_t top = 0;
    std::uint64_t middle = 0;
    std::uint64_t bottom = 0;
};

int LeadingZeros(const Words192& a)
{
    if (a.top != 0)
        return __builtin_clzll(a.top);
    if (a.middle != 0)
        return 64 + __builtin_clzll(a.middle);
    return a.bottom != 0 ? 128 + __builtin_clzll(a.bottom) : 192;
}

// The top 128 bits of a shifted left by 0 <= shift < 128.
WideUnsigned TopAfterShift(const Words192& a, int shift)
{
    const WideUnsigned upper = (static_cast<WideUnsigned>(a.top) << 64) | a.middle;
    if (shift == 0)
        return upper;
    if (shift < 64)
        return (upper << shift) | (a.bottom >> (64 - shift));
    return (static_cast<WideUnsigned>(a.middle) << 64 | a.bottom) << (shift - 64);
}

// The top 128 bits of the 256-bit product a * b.
WideUnsigned MultiplyHigh(WideUnsigned a, WideUnsigned b)
{
    const WideUnsigned lowLow = WideProduct(Low(a), Low(b));
    const WideUnsigned lowHigh = WideProduct(Low(a), High(b));
    const WideUnsigned highLow = WideProduct(High(a), Low(b));
    const WideUnsigned middle = static_cast<WideUnsigned>(High(lowLow)) + Low(lowHigh) + Low(highLow);
    return WideProduct(High(a), High(b)) + High(lowHigh) + High(highLow) + High(middle);
}

}  // namespace

ReducedAngle ReduceLargeAngle(double x)
{
    if (!std::isfinite(x))
        return {0, x - x, 0};
    const auto bits = DoubleBits(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int e = biased - 1075;  // |x| = m 2^e

    // |x| 2/pi mod 4 in units of 2^-190: m times the 192 bits of 2/pi from
    // bit e - 1 on, mod 2^192. The bits before contribute whole multiples of
    // 4, the ones after less than m 2^-192 < 2^-137 of a quarter turn, and
    // the product's top word is needed only mod 2^64.
    const int first = e - 1;
    const WideUnsigned bottom = WideProduct(m, TwoOverPiBitsFrom(first + 128));
    const WideUnsigned middle = WideProduct(m, TwoOverPiBitsFrom(first + 64)) + High(bottom);
    const std::uint64_t top = m * TwoOverPiBitsFrom(first) + High(middle);
    auto quarter = static_cast<int>(top >> (kFractionBits - 128));
    Words192 fraction{top & ((std::uint64_t{1} << (kFractionBits - 128)) - 1), Low(middle), Low(bottom)};

    // Past half a quarter turn, the angle is the next quarter less a part.
    const bool negative = (fraction.top >> (kFractionBits - 129)) != 0;
    if (negative) {
        ++quarter;
        const WideUnsigned lower = (static_cast<WideUnsigned>(fraction.middle) << 64) | fraction.bottom;
        const WideUnsigned negatedLower = -lower;
        fraction.top = ((std::uint64_t{1} << (kFractionBits - 128)) - fraction.top - (lower != 0 ? 1 : 0)) &
                       ((std::uint64_t{1} << (kFractionBits - 128)) - 1);
        fraction.middle = High(negatedLower);
        fraction.bottom = Low(negatedLower);
    }

    ReducedAngle reduced;
    reduced.quarter = static_cast<double>(quarter & 3);
    const int zeros = LeadingZeros(fraction);
    if (zeros < 128) {
        // fraction = f 2^(-190 - 64 + zeros + 64) with f the top 128 bits: the
        // angle is f (pi/2 2^127) 2^-(127 + 126 + zeros) ...
        const WideUnsigned f = TopAfterShift(fraction, zeros);
        const WideUnsigned piOverTwo = (static_cast<WideUnsigned>(HalfPiTableWords()[0]) << 64) | HalfPiTableWords()[1];
        WideUnsigned angle = MultiplyHigh(f, piOverTwo);
        // f < 2^128 and pi/2 2^127 < 2^128: the product's top 128 bits have
        // their leading bit at 127 or 126.
        int exponent = 128 - 126 - zeros - 127;
        if ((High(angle) >> 63) == 0) {
            angle <<= 1;
            --exponent;
        }
        const std::uint64_t leading = High(angle) >> 11;  // 53 bits
        const std::uint64_t rest = static_cast<std::uint64_t>((angle << 53) >> 64);
        const double high = std::ldexp(static_cast<double>(leading), exponent + 75);
        const double low = std::ldexp(static_cast<double>(rest), exponent + 11);
        reduced.high = high + low;
        reduced.low = low - (reduced.high - high);
    }
    if (negative) {
        reduced.high = -reduced.high;
        reduced.low = -reduced.low;
    }
    if (x < 0) {
        reduced.quarter = static_cast<double>((4 - (quarter & 3)) & 3);
        reduced.high = -reduced.high;
        reduced.low = -reduced.low;
    }
    return reduced;
}

}  // namespace pendulum
