#include "pendulum/sim/decimal_chars.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace pendulum {

// Emscripten's C++ library has no floating-point to_chars yet. There the C
// library formats instead: the page never changes the C locale, so it keeps
// ".", and its printf rounds correctly.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::string ShortestDecimal(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string ScientificDecimal(double value, int digitsAfterPoint)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, digitsAfterPoint);
    return std::string(buffer.data(), result.ptr);
}

#else

std::string ShortestDecimal(double value)
{
    std::array<char, 40> buffer{};
    for (int digits = 1; digits < 17; ++digits) {
        std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, value);
        if (std::strtod(buffer.data(), nullptr) == value)
            return buffer.data();
    }
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

std::string ScientificDecimal(double value, int digitsAfterPoint)
{
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*e", digitsAfterPoint, value);
    return buffer.data();
}

#endif

}  // namespace pendulum
