/*
 * Turns text into 80-bit reals and 32-bit integers, and judges whether a text can serve as a
 * decimal separator. A real is gathered as one long whole-number mantissa while its fraction
 * digits are counted; that count and the written exponent combine into a single power of ten,
 * applied at the end from the tables. Integers are decimal or hexadecimal, each with its own range
 * rule. Text that breaks the grammar or the range ends in a throw, not in a partial result.
 */
#include "pendulum/sim/text_conversion.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "pendulum/sim/extended_literal.h"

namespace pendulum {

namespace {

// The 80-bit values nearest to the powers of ten the scale is applied with;
// the first 28 are exact.
constexpr std::array<Extended, 32> kPowersOfTen = {
    0x8p-3_ext,
    0xap+0_ext,
    0xc.8p+3_ext,
    0xf.ap+6_ext,
    0x9.c4p+10_ext,
    0xc.35p+13_ext,
    0xf.424p+16_ext,
    0x9.8968p+20_ext,
    0xb.ebc2p+23_ext,
    0xe.e6b28p+26_ext,
    0x9.502f9p+30_ext,
    0xb.a43b74p+33_ext,
    0xe.8d4a51p+36_ext,
    0x9.184e72ap+40_ext,
    0xb.5e620f48p+43_ext,
    0xe.35fa931ap+46_ext,
    0x8.e1bc9bf04p+50_ext,
    0xb.1a2bc2ec5p+53_ext,
    0xd.e0b6b3a764p+56_ext,
    0x8.ac7230489e8p+60_ext,
    0xa.d78ebc5ac62p+63_ext,
    0xd.8d726b7177a8p+66_ext,
    0x8.78678326eac9p+70_ext,
    0xa.968163f0a57b4p+73_ext,
    0xd.3c21bcecceda1p+76_ext,
    0x8.4595161401484ap+80_ext,
    0xa.56fa5b99019a5c8p+83_ext,
    0xc.ecb8f27f4200f3ap+86_ext,
    0x8.13f3978f8940984p+90_ext,
    0xa.18f07d736b90be5p+93_ext,
    0xc.9f2c9cd04674edfp+96_ext,
    0xf.c6f7c4045812296p+99_ext,
};

// 10^(32 m) for m = 0 .. 15.
constexpr std::array<Extended, 16> kPowersOfTen32 = {
    0x8p-3_ext,
    0x9.dc5ada82b70b59ep+103_ext,
    0xc.2781f49ffcfa6d5p+209_ext,
    0xe.fb3ab16c59b14a3p+315_ext,
    0x9.3ba47c980e98cep+422_ext,
    0xb.616a12b7fe617aap+528_ext,
    0xe.070f78d3927556bp+634_ext,
    0x8.a5296ffe33cc93p+741_ext,
    0xa.a7eebfb9df9de8ep+847_ext,
    0xd.226fc195c6a2f8cp+953_ext,
    0x8.1842f29f2cce376p+1060_ext,
    0x9.fa42700db900ad2p+1166_ext,
    0xc.4c5e310aef8aa17p+1272_ext,
    0xf.28a9c07e9b09c59p+1378_ext,
    0x9.57a4ae1ebf7f3d4p+1485_ext,
    0xb.83ed8dc0795a262p+1591_ext,
};

// 10^(512 m) for m = 0 .. 9; a scale reaches at most 4999 upward, and below
// -5119 the value is zero without a factor.
constexpr std::array<Extended, 10> kPowersOfTen512 = {
    0x8p-3_ext,
    0xe.319a0aea60e91c7p+1697_ext,
    0xc.976758681750c17p+3398_ext,
    0xb.2b8353b3993a7e4p+5099_ext,
    0x9.e8b3b5dc53d5de5p+6800_ext,
    0x8.ca554c020a1f0a6p+8501_ext,
    0xf.9895d25d88b5a8bp+10201_ext,
    0xd.d5dc8a2bf27f3f8p+11902_ext,
    0xc.46052028a20979bp+13603_ext,
    0xa.e3511626ed559fp+15304_ext,
};

// 5^27 still fits in a 64-bit significand, so scaling by a power up to here rounds only once.
constexpr int kExactPowerLimit = 27;
// Tested before another exponent digit is taken: 499 may still grow to 4999, while 500 followed by
// any digit is refused.
constexpr int kExponentReadLimit = 500;
constexpr int kScaleToZero = -5120;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

// Multiplies for a positive scale and divides for a negative one, because 10^-n has no exact
// binary form while a small 10^n does. Needs -5120 < scale < 5120, or the last table is read past
// its end.
Extended ApplyScale(Extended mantissa, int scale)
{
    if (scale == 0)
        return mantissa;
    const bool up = scale > 0;
    const int magnitude = up ? scale : -scale;
    const auto apply = [up](Extended value, Extended factor) { return up ? value * factor : value / factor; };
    if (magnitude <= kExactPowerLimit)
        return apply(mantissa, kPowersOfTen[magnitude]);
    // The power is split over three tables: 1000 is 8 + 32 * 15 + 512 * 1, so the factors are
    // 10^8, 10^480 and 10^512.
    Extended value = apply(mantissa, kPowersOfTen[magnitude % 32]);
    value = apply(value, kPowersOfTen32[(magnitude / 32) % 16]);
    return apply(value, kPowersOfTen512[magnitude / 512]);
}

}  // namespace

SeparatorFault CheckDecimalSeparator(std::string_view separator)
{
    std::size_t characters = 0;
    // Counts UTF-8 characters by leaving out continuation bytes (10xxxxxx), so a two-byte
    // separator is one character; an empty text counts 0 and fails.
    for (const char c : separator)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters != 1)
        return SeparatorFault::NotOneCharacter;
    // Digits, signs and the exponent letter would make a number ambiguous: with "e" as the
    // separator, "1e5" could be read two ways.
    if (separator.find_first_of("0123456789+- \teE") != std::string_view::npos)
        return SeparatorFault::PartOfNumbers;
    return SeparatorFault::None;
}

// Reads blanks, sign, digits, separator and fraction, exponent, blanks, in that order. The
// separator is compared byte by byte and not checked here; an empty one means the default.
Extended TextToReal(std::string_view text, std::string_view decimalSeparator)
{
    if (decimalSeparator.empty())
        decimalSeparator = kDefaultDecimalSeparator;

    std::size_t pos = SkipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    Extended mantissa = 0;
    bool foundNumber = false;
    while (pos < text.size() && IsDigit(text[pos])) {
        mantissa = mantissa * 10 + (text[pos] - '0');
        foundNumber = true;
        ++pos;
    }
    // The count of fraction digits can exceed an int for a huge text; past
    // -kScaleToZero it only matters that it is large.
    std::int64_t fractionDigits = 0;
    // A separator makes the number valid even with no digit on either side; it then reads as zero.
    if (text.substr(pos).starts_with(decimalSeparator)) {
        pos += decimalSeparator.size();
        foundNumber = true;
        while (pos < text.size() && IsDigit(text[pos])) {
            mantissa = mantissa * 10 + (text[pos] - '0');
            ++fractionDigits;
            ++pos;
        }
    }
    if (!foundNumber)
        ThrowInvalidReal(text);

    int exponent = 0;
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        while (pos < text.size() && IsDigit(text[pos])) {
            if (exponent >= kExponentReadLimit)
                ThrowInvalidReal(text);
            exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    pos = SkipBlanks(text, pos);
    if (pos != text.size())
        ThrowInvalidReal(text);

    // For 12.5e3 the mantissa is 125 with one fraction digit, so the scale is 3 - 1 = 2 and the
    // value 12500. The difference stays in 64 bits and is narrowed only once it is known to be
    // above -5120.
    const std::int64_t scale = exponent - fractionDigits;
    Extended value = scale <= kScaleToZero ? 0 : ApplyScale(mantissa, static_cast<int>(scale));
    if (negative)
        value = -value;
    // A value too large for the format has become infinite by now and is refused, whereas one too
    // small has quietly become zero.
    if (!IsFinite(value))
        ThrowInvalidReal(text);
    return value;
}

// The sign comes ahead of any hex prefix. Leading blanks are skipped but trailing ones are
// refused, unlike in TextToReal.
std::int32_t TextToInteger(std::string_view text)
{
    std::size_t pos = SkipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    const std::string_view rest = text.substr(pos);
    const bool hex = rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
                     rest.starts_with("0x") || rest.starts_with("0X");
    if (hex) {
        pos += rest[0] == '0' ? 2 : 1;
        std::uint32_t value = 0;
        bool anyDigit = false;
        for (; pos < text.size(); ++pos) {
            const char c = text[pos];
            std::uint32_t digit;
            if (IsDigit(c))
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else
                break;
            // The top four bits must be clear before the next digit shifts in, so leading zeros
            // are free and $FFFFFFFF is accepted, as -1.
            if (value > 0x0FFFFFFFu)
                ThrowInvalidInteger(text);
            value = value * 16 + digit;
            anyDigit = true;
        }
        if (!anyDigit || pos != text.size())
            ThrowInvalidInteger(text);
        // The 32 bits are a two's-complement number; "-" negates it with
        // wrap-around, so -$80000000 stays -2147483648.
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // Accumulate the magnitude; one past the int32 range is enough to know
    // that the text is out of range, whatever digits follow.
    constexpr std::int64_t kMagnitudeLimit = 2147483648LL;
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > kMagnitudeLimit)
            ThrowInvalidInteger(text);
        anyDigit = true;
    }
    if (!anyDigit || pos != text.size())
        ThrowInvalidInteger(text);
    // 2147483648 is in range only with a minus sign; negating in 64 bits before the cast gives
    // -2147483648.
    if (!negative && magnitude == kMagnitudeLimit)
        ThrowInvalidInteger(text);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace pendulum
