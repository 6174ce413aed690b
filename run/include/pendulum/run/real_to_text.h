#pragma once

#include <string>
#include <string_view>

namespace pendulum {

// The general number format with 15 significant digits: fixed form for
// decimal exponents -3..15, scientific ("2E-5", "1E15") beyond.
std::string RealToText(double value, std::string_view decimalSeparator);

inline constexpr std::size_t kReadoutLength = 5;

// What a five-character read-out shows of a text: cut to five characters or
// filled up with blanks on the right.
std::string ReadoutText(std::string_view text);

}  // namespace pendulum
