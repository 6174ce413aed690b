#pragma once

#include <cstdint>

namespace pendulum {

__extension__ typedef unsigned __int128 WideUnsigned;

// The full 128-bit product of two 64-bit numbers from four 32 x 32 -> 64-bit
// products.
constexpr WideUnsigned WideProductByHalves(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t kLowHalf = 0xffffffffu;
    const std::uint64_t aLow = a & kLowHalf;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & kLowHalf;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    // At most 3 (2^32 - 1) < 2^34: no carry is lost.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLowHalf) + (highLow & kLowHalf);
    const std::uint64_t low = (middle << 32) | (lowLow & kLowHalf);
    const std::uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return (static_cast<WideUnsigned>(high) << 64) | low;
}

// The full 128-bit product of two 64-bit numbers. On x86-64 and ARM64 the
// compiler makes the plain product one or two instructions. Elsewhere, in
// WebAssembly above all, it is a library call that multiplies all 128 bits of
// both operands and returns through memory; the product by halves, inline, is
// much faster there.
constexpr WideUnsigned WideProduct(std::uint64_t a, std::uint64_t b)
{
#if defined(__x86_64__) || defined(__aarch64__)
    return static_cast<WideUnsigned>(a) * b;
#else
    return WideProductByHalves(a, b);
#endif
}

// value >> shift and value << shift for 0 <= shift < 128, from 64-bit
// shifts. WebAssembly has no 128-bit shift: for a shift that is not a
// constant the compiler calls a library function, which costs more than the
// operation it serves.
constexpr WideUnsigned ShiftRightByWords(WideUnsigned value, int shift)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const auto low = static_cast<std::uint64_t>(value);
    if (shift >= 64)
        return high >> (shift - 64);
    if (shift == 0)
        return value;
    return (static_cast<WideUnsigned>(high >> shift) << 64) | ((high << (64 - shift)) | (low >> shift));
}

constexpr WideUnsigned ShiftLeftByWords(WideUnsigned value, int shift)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    const auto low = static_cast<std::uint64_t>(value);
    if (shift >= 64)
        return static_cast<WideUnsigned>(low << (shift - 64)) << 64;
    if (shift == 0)
        return value;
    return (static_cast<WideUnsigned>((high << shift) | (low >> (64 - shift))) << 64) | (low << shift);
}

// The plain shifts where the processor has them (x86-64 and ARM64 shift two
// words in a few instructions), by words elsewhere.
constexpr WideUnsigned WideShiftRight(WideUnsigned value, int shift)
{
#if defined(__x86_64__) || defined(__aarch64__)
    return value >> shift;
#else
    return ShiftRightByWords(value, shift);
#endif
}

constexpr WideUnsigned WideShiftLeft(WideUnsigned value, int shift)
{
#if defined(__x86_64__) || defined(__aarch64__)
    return value << shift;
#else
    return ShiftLeftByWords(value, shift);
#endif
}

}  // namespace pendulum
