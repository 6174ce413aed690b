// The software extended type against the x87 itself: millions of operations
// on operands drawn where rounding is hard (ties, subnormals, the edges of
// the double and extended ranges, exact zeros of either sign) must give the
// same ten bytes. Only on x86, where the hardware is the reference.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/soft_extended.h"

#if defined(__x86_64__) || defined(__i386__)

namespace pendulum {
namespace {

long double Hardware(SoftExtended x)
{
    long double value = 0;
    const std::uint16_t top = x.SignAndExponent();
    const std::uint64_t significand = x.Significand();
    std::memcpy(&value, &significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &top, 2);
    return value;
}

SoftExtended Soft(long double value)
{
    std::uint64_t significand = 0;
    std::uint16_t top = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&top, reinterpret_cast<unsigned char*>(&value) + 8, 2);
    return SoftExtended::FromBits(top, significand);
}

std::string Bits(SoftExtended x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%016llx", static_cast<unsigned>(x.SignAndExponent()),
                  static_cast<unsigned long long>(x.Significand()));
    return text;
}

bool SameBits(SoftExtended soft, long double hardware)
{
    const SoftExtended expected = Soft(hardware);
    return soft.SignAndExponent() == expected.SignAndExponent() && soft.Significand() == expected.Significand();
}

// Operands from the classes where an implementation goes wrong.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    SoftExtended Next()
    {
        const std::uint16_t sign = (random_() & 1) != 0 ? 0x8000 : 0;
        const std::uint64_t bits = random_();
        switch (random_() % 12) {
        case 0:  // zeros of either sign
            return SoftExtended::FromBits(sign, 0);
        case 1:  // subnormal and tiny normal extended values
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (random_() % 4)),
                                          random_() % 4 == 0 ? bits | (std::uint64_t{1} << 63) : bits >> 1);
        case 2:  // near the top of the extended range
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (0x7ffe - random_() % 3)),
                                          bits | (std::uint64_t{1} << 63));
        case 3:  // sparse significands: exact results and ties
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (16383 + random_() % 64 - 32)),
                                          (std::uint64_t{1} << 63) | (std::uint64_t{1} << (random_() % 63)) |
                                              (random_() % 2 == 0 ? std::uint64_t{1} : 0));
        case 4:  // doubles near the double range's ends, and double subnormals
        {
            const int exponent =
                random_() % 2 == 0 ? 1023 - static_cast<int>(random_() % 4) : -1022 - static_cast<int>(random_() % 60);
            return SoftExtended(std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, exponent) *
                                (sign != 0 ? -1 : 1));
        }
        case 5:  // plain doubles, as the run's operands are
            return SoftExtended(static_cast<double>(static_cast<std::int64_t>(bits)) * 0x1p-40);
        case 6:  // the infinities
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | 0x7fff), std::uint64_t{1} << 63);
        case 8:  // NaNs, quiet and signalling, with payloads that often tie
        {
            const std::uint64_t payload = random_() % 2 == 0 ? bits >> 2 : random_() % 4;
            const std::uint64_t quiet = random_() % 2 == 0 ? std::uint64_t{1} << 62 : 0;
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | 0x7fff),
                                          (std::uint64_t{1} << 63) | quiet |
                                              (payload == 0 && quiet == 0 ? 1 : payload));
        }
        case 9:  // encodings the x87 refuses: no integer bit where it belongs (unnormals,
                 // pseudo-zeros, pseudo-infinities, pseudo-NaNs), and pseudo-denormals it takes
            switch (random_() % 4) {
            case 0:
                return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (1 + random_() % 0x7ffe)), 0);
            case 1:
                return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (1 + random_() % 0x7ffe)), bits >> 1);
            case 2:
                return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | 0x7fff),
                                              random_() % 2 == 0 ? 0 : bits >> 1);
            default:
                return SoftExtended::FromBits(sign, bits | (std::uint64_t{1} << 63));
            }
        default:  // any normal extended value of moderate size
            return SoftExtended::FromBits(static_cast<std::uint16_t>(sign | (16383 + random_() % 4000 - 2000)),
                                          bits | (std::uint64_t{1} << 63));
        }
    }

private:
    std::mt19937_64 random_;
};

TEST(SoftExtendedTest, ArithmeticMatchesTheX87BitForBit)
{
    EnsureFloatEnvironment();
    OperandSource source(20261216);
    int mismatches = 0;
    for (int i = 0; i < 600000 && mismatches < 10; ++i) {
        const SoftExtended a = source.Next();
        const SoftExtended b = source.Next();
        const long double x = Hardware(a);
        const long double y = Hardware(b);
        const struct {
            const char* name;
            SoftExtended soft;
            long double hardware;
        } results[] = {{"+", a + b, x + y},
                       {"-", a - b, x - y},
                       {"*", a * b, x * y},
                       {"/", a / b, x / y},
                       {"sqrt", Sqrt(a), __builtin_sqrtl(x)}};
        for (const auto& result : results) {
            if (!SameBits(result.soft, result.hardware)) {
                ++mismatches;
                ADD_FAILURE() << Bits(a) << " " << result.name << " " << Bits(b) << ": soft " << Bits(result.soft)
                              << ", x87 " << Bits(Soft(result.hardware));
            }
        }
        if ((a < b) != (x < y) || (a == b) != (x == y) || (a <= b) != (x <= y)) {
            ++mismatches;
            ADD_FAILURE() << "comparison of " << std::hexfloat << x << " and " << y;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SoftExtendedTest, ConversionsMatchTheX87)
{
    EnsureFloatEnvironment();
    OperandSource source(7);
    std::mt19937_64 random(11);
    int mismatches = 0;
    for (int i = 0; i < 300000 && mismatches < 10; ++i) {
        const SoftExtended a = source.Next();
        const long double x = Hardware(a);
        const double stored = static_cast<double>(x);
        if (std::bit_cast<std::uint64_t>(a.ToDouble()) != std::bit_cast<std::uint64_t>(stored)) {
            ++mismatches;
            ADD_FAILURE() << "to double: " << std::hexfloat << x;
        }
        // Integers near and beyond the 64-bit range, halves included.
        const long double near = std::ldexp(static_cast<long double>(static_cast<std::int64_t>(random())),
                                            static_cast<int>(random() % 70) - 68);
        std::int64_t rounded = 0;
        asm("fistpll %0" : "=m"(rounded) : "t"(near) : "st");
        // fisttp truncates whatever the control word says and, like fistp,
        // stores the integer indefinite out of range (a C++ cast would be
        // undefined there).
        std::int64_t truncated = 0;
        asm("fisttpll %0" : "=m"(truncated) : "t"(near) : "st");
        if (Soft(near).RoundToInt64() != rounded || Soft(near).TruncToInt64() != truncated) {
            ++mismatches;
            ADD_FAILURE() << "to integer: " << std::hexfloat << near;
        }
        const auto integer = static_cast<std::int64_t>(random());
        const auto fromDouble = std::bit_cast<double>(random());
        if (!SameBits(SoftExtended(integer), static_cast<long double>(integer)) ||
            (fromDouble == fromDouble && !SameBits(SoftExtended(fromDouble), static_cast<long double>(fromDouble)))) {
            ++mismatches;
            ADD_FAILURE() << "from " << integer << " or " << std::hexfloat << fromDouble;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SoftExtendedTest, InvalidOperationsGiveTheIndefiniteNaN)
{
    const SoftExtended infinity = SoftExtended(std::numeric_limits<double>::infinity());
    const SoftExtended zero;
    for (const SoftExtended result : {infinity - infinity, zero * infinity, zero / zero, infinity / infinity}) {
        EXPECT_EQ(result.SignAndExponent(), 0xffff);
        EXPECT_EQ(result.Significand(), 0xc000000000000000u);
        EXPECT_TRUE(result.IsNaN());
    }
    EXPECT_EQ(SoftExtended(2.0).TruncToInt64(), 2);
    EXPECT_EQ(SoftExtended(0x1p63).RoundToInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(SoftExtended(-0x1p63).RoundToInt64(), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace pendulum

#endif
