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

}  // namespace pendulum
