#pragma once

// The bits of 2/pi and pi/2 that the sine and cosine reduce their arguments
// with, for code beside them that reduces angles exactly as well (the study
// library's large angles): each rounded down, most significant word first,
// and checked word by word against MPFR by the core's tests.

#include <cstdint>
#include <span>

namespace pendulum {

// 2/pi * 2^1280: bit 1 of 2/pi, of weight 1/2, is the top bit.
std::span<const std::uint64_t> TwoOverPiWords();
// pi/2 * 2^639: the top bit has the weight 1.
std::span<const std::uint64_t> HalfPiTableWords();

}  // namespace pendulum
