#pragma once

#include <string>

namespace pendulum {

// The decimal separator of the user's regional settings (LC_ALL, LC_NUMERIC,
// LANG, in the order the system resolves them), "." when they give none.
// Reads the settings without touching the process's own locale.
std::string SystemDecimalSeparator();

}  // namespace pendulum
