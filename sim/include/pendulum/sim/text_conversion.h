#pragma once

#include <cstdint>
#include <string_view>

#include "pendulum/sim/extended.h"

namespace pendulum {

// The separator the user's regional settings give when they give none.
inline constexpr std::string_view kDefaultDecimalSeparator = ".";

// What keeps a decimal separator from reading field texts unambiguously:
// it must be one character (in UTF-8) that cannot be part of a number (no
// digit, sign, blank or "e").
enum class SeparatorFault { None, NotOneCharacter, PartOfNumbers };
SeparatorFault CheckDecimalSeparator(std::string_view separator);

// Reads a field text as an 80-bit value. The separator is passed in, never
// read from the process locale, so the result depends on the text and the
// user's separator alone. An empty separator stands for ".".
// Throws EConvertError quoting the whole text.
Extended TextToReal(std::string_view text, std::string_view decimalSeparator = kDefaultDecimalSeparator);

// Reads a field text as a signed 32-bit integer, decimal or hexadecimal
// ("$", "x", "X", "0x", "0X"). Throws EConvertError quoting the whole text.
std::int32_t TextToInteger(std::string_view text);

}  // namespace pendulum
