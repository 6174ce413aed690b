#pragma once

#include <string>

namespace pendulum {

// Decimal texts of doubles with "." whatever the process locale (Qt sets it
// from the environment once an application object exists).

// The shortest text that reads back to the same number.
std::string ShortestDecimal(double value);
// d.ddd...e±x with this many digits after the point, correctly rounded.
std::string ScientificDecimal(double value, int digitsAfterPoint);

}  // namespace pendulum
