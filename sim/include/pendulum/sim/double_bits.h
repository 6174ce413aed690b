#pragma once

// The 64 bits of a double, for code that takes doubles apart: std::bit_cast,
// which the C++ library of some toolchains (Emscripten's, for the browser)
// does not have yet; the builtin is what it is made of.

#include <cstdint>

namespace pendulum {

constexpr std::uint64_t DoubleBits(double value) { return __builtin_bit_cast(std::uint64_t, value); }

}  // namespace pendulum
