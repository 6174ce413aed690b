#pragma once

#include <cstddef>
#include <string_view>

namespace pendulum {

// The length of the well-formed UTF-8 sequence starting at text[pos] (1 for
// an ASCII byte), or 0 when the byte there does not start one: a stray
// continuation byte, a sequence cut short, an overlong form, a surrogate or
// a value past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

}  // namespace pendulum
