#pragma once

// Extended constants written as numbers: 3.14159_ext is the 80-bit value
// nearest 3.14159, as the literal 3.14159L is on x87 hardware, but on either
// kind of Extended and at compile time. A long double literal cannot do this
// where long double is another format, and a double literal would be the
// wrong value. Decimal and hexadecimal forms are read; the tests check both
// against the compiler's own long double literals.

#include <cstdint>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/soft_extended.h"

namespace pendulum {

namespace extended_literal_detail {

using soft_extended_detail::U128;

constexpr int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Not constexpr, so that reaching it stops the compilation, which is the
// point: a constant this reader cannot take is a bug in the source.
inline void Refuse(const char* /*why*/) {}

constexpr SoftExtended ParseLiteral(const char* text)
{
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const int base = hex ? 16 : 10;
    const char* c = hex ? text + 2 : text;
    U128 digits = 0;
    int scale = 0;  // in powers of the base: value = digits * base^scale
    bool fraction = false;
    for (; *c != 0; ++c) {
        if (*c == '\'')
            continue;
        if (*c == '.') {
            fraction = true;
            continue;
        }
        const int digit = DigitValue(*c);
        if (digit < 0 || digit >= base)
            break;
        if (digits > (~U128{0} - static_cast<U128>(digit)) / static_cast<U128>(base))
            Refuse("too many digits for an extended constant");
        digits = digits * static_cast<U128>(base) + static_cast<U128>(digit);
        if (fraction)
            --scale;
    }
    int exponent = 0;
    if (*c == 'e' || *c == 'E' || *c == 'p' || *c == 'P') {
        ++c;
        const bool negative = *c == '-';
        if (*c == '-' || *c == '+')
            ++c;
        for (; *c >= '0' && *c <= '9'; ++c)
            exponent = exponent * 10 + (*c - '0');
        if (negative)
            exponent = -exponent;
    }
    if (*c != 0)
        Refuse("not a number");
    if (digits == 0)
        return SoftExtended();
    if (hex)  // digits * 16^scale * 2^exponent, exact up to 64 bits
        return soft_extended_detail::PackExtended(false, digits, exponent + 4 * scale, false);

    scale += exponent;
    if (scale >= 0) {
        for (; scale > 0; --scale) {
            if (digits > ~U128{0} / 10)
                Refuse("decimal constant too large");
            digits *= 10;
        }
        return soft_extended_detail::PackExtended(false, digits, 0, false);
    }
    // digits / 10^-scale by long division: 66 quotient bits and a sticky
    // remainder round correctly.
    U128 divisor = 1;
    for (; scale < 0; ++scale) {
        if (divisor > ~U128{0} / 20)
            Refuse("decimal constant too small");
        divisor *= 10;
    }
    U128 quotient = digits / divisor;
    U128 remainder = digits % divisor;
    int binaryExponent = 0;
    while (quotient >> 66 == 0) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
        --binaryExponent;
    }
    return soft_extended_detail::PackExtended(false, quotient, binaryExponent, remainder != 0);
}

}  // namespace extended_literal_detail

consteval Extended operator""_ext(const char* text)
{
    const SoftExtended value = extended_literal_detail::ParseLiteral(text);
#if PENDULUM_EXTENDED_IS_SOFTWARE
    return value;
#else
    if (value.Significand() == 0)
        return 0;
    return ExtendedFromParts(false, value.Significand(), (value.SignAndExponent() & 0x7fff) - 16383 - 63);
#endif
}

}  // namespace pendulum
