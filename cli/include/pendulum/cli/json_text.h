#pragma once

#include <string>
#include <string_view>

namespace pendulum {

// A JSON string literal of arbitrary bytes: quotes, backslashes and control
// characters escaped, and every byte that is not part of valid UTF-8 replaced
// by U+FFFD, so the line stays valid JSON whatever a field text held.
std::string JsonString(std::string_view bytes);

// The shortest decimal text that reads back to the same double; null for an
// infinity or a NaN, which JSON has no number for.
std::string JsonNumber(double value);

// A duration in seconds with two decimals, as the summaries give it.
std::string JsonSeconds(double seconds);

}  // namespace pendulum
