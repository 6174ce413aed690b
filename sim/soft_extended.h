#pragma once

// The x87 80-bit extended format in software, for machines whose long double
// is something else (ARM64, MSVC, WebAssembly): 64-bit significand with an
// explicit integer bit, 15-bit exponent with bias 16383, gradual underflow,
// round to nearest with ties to even, and the x87's answers for overflow
// (infinity), invalid operations (the negative "indefinite" NaN) and integer
// conversions out of range (the integer indefinite, -2^63). Every operation
// gives the bits the x87 gives under the run's control word, which the tests
// check against the hardware.

#include <compare>
#include <cstdint>

namespace pendulum {

class SoftExtended {
public:
    constexpr SoftExtended() = default;  // +0
    SoftExtended(double value);          // exact, as the x87 loads a double
    static SoftExtended FromInt64(std::int64_t value);
    static constexpr SoftExtended FromBits(std::uint16_t signAndExponent, std::uint64_t significand)
    {
        SoftExtended result;
        result.signAndExponent_ = signAndExponent;
        result.significand_ = significand;
        return result;
    }

    std::uint16_t SignAndExponent() const { return signAndExponent_; }
    std::uint64_t Significand() const { return significand_; }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    SoftExtended operator-() const { return FromBits(signAndExponent_ ^ 0x8000, significand_); }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered, +0 equals -0.
    friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);
    friend bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }

    // Rounded to the nearest double, ties to even, as a store of the value
    // (overflow gives an infinity; the run's StoreDouble checks for it).
    double ToDouble() const;
    explicit operator double() const { return ToDouble(); }
    // To the nearest integer, ties to even, and toward zero; the integer
    // indefinite -2^63 when the result does not fit, as the x87 stores it.
    std::int64_t RoundToInt64() const;
    std::int64_t TruncToInt64() const;

    bool IsNaN() const { return (signAndExponent_ & 0x7fff) == 0x7fff && (significand_ << 1) != 0; }

private:
    std::uint16_t signAndExponent_ = 0;
    std::uint64_t significand_ = 0;
};

}  // namespace pendulum
