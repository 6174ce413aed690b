#pragma once

#include <string>
#include <string_view>

namespace pendulum {

// The text the error box shows for a failure's message: a full stop is
// appended when the last character has a code above that of "." (letters and
// digits do; ".", a blank, a quote mark, "!" or ")" do not).
std::string ErrorBoxText(std::string_view message);

// The message of the exception being handled, for use inside a catch block:
// a run's error text whole (it may hold NUL bytes from a quoted field text),
// what() of any other exception, "Unknown error" for anything else.
std::string CurrentErrorMessage();

}  // namespace pendulum
