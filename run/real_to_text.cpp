#include "pendulum/run/real_to_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "pendulum/sim/decimal_chars.h"

namespace pendulum {
namespace {

constexpr int kFirstRoundingDigits = 18;
constexpr int kSignificantDigits = 15;
// Beyond these decimal exponents (of the form 0.d1d2... x 10^e) the text
// switches to the scientific form.
constexpr int kLargestFixedExponent = 15;
constexpr int kSmallestFixedExponent = -3;

struct DecimalDigits {
    std::string digits;  // d1 d2 ... dn, d1 not 0, no trailing zeros
    int exponent = 0;    // the magnitude is 0.d1d2...dn x 10^exponent
};

// Rounds the magnitude to 18 significant digits first and then to 15, the
// 16th digit alone deciding; the two roundings in a row are what the
// read-outs have always shown, so they are kept rather than rounding once.
DecimalDigits SignificantDigits(double magnitude)
{
    const std::string scientific = ScientificDecimal(magnitude, kFirstRoundingDigits - 1);
    const std::string_view text(scientific);
    const std::size_t exponentMark = text.find('e');

    std::string digits;
    for (char c : text.substr(0, exponentMark)) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    int exponent = std::atoi(std::string(text.substr(exponentMark + 1)).c_str()) + 1;

    const bool roundUp = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (roundUp) {
        int position = kSignificantDigits - 1;
        while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9') {
            digits[static_cast<std::size_t>(position)] = '0';
            --position;
        }
        if (position < 0) {
            digits.assign(1, '1');
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(position)];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return {digits, exponent};
}

}  // namespace

std::string RealToText(double value, std::string_view decimalSeparator)
{
    if (value == 0)
        return "0";

    const auto [digits, e] = SignificantDigits(std::fabs(value));
    const int n = static_cast<int>(digits.size());
    std::string text;
    if (std::signbit(value))
        text.push_back('-');

    if (e > kLargestFixedExponent || e < kSmallestFixedExponent) {
        text.push_back(digits[0]);
        if (n > 1) {
            text.append(decimalSeparator);
            text.append(digits, 1);
        }
        text.push_back('E');
        text.append(std::to_string(e - 1));
        return text;
    }

    if (e <= 0) {
        text.push_back('0');
        text.append(decimalSeparator);
        text.append(static_cast<std::size_t>(-e), '0');
        text.append(digits);
    } else if (n <= e) {
        text.append(digits);
        text.append(static_cast<std::size_t>(e - n), '0');
    } else {
        text.append(digits, 0, static_cast<std::size_t>(e));
        text.append(decimalSeparator);
        text.append(digits, static_cast<std::size_t>(e));
    }
    return text;
}

std::string ReadoutText(std::string_view text)
{
    // Characters, not bytes: a separator from the regional settings may take
    // more than one byte in UTF-8, and a cut must not split it.
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == kReadoutLength)
            break;
    }
    std::string shown(text.substr(0, end));
    shown.append(kReadoutLength - std::min(characters, kReadoutLength), ' ');
    return shown;
}

}  // namespace pendulum
