// Extended constants written with _ext must be the values the compiler gives
// the same digits as an x87 long double literal, for both kinds of Extended.
// Only on x86, where such literals exist to compare with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"

#if defined(__x86_64__) || defined(__i386__)

namespace pendulum {
namespace {

ExtendedBits HardwareBits(long double value)
{
    ExtendedBits bits;
    std::memcpy(&bits.significand, &value, sizeof bits.significand);
    std::memcpy(&bits.signAndExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return bits;
}

struct LiteralCase {
    const char* text;
    Extended parsed;
    long double literal;
};

TEST(ExtendedLiteralTest, MatchesTheCompilersLongDoubleLiterals)
{
    const LiteralCase cases[] = {
        {"0", 0_ext, 0.0L},
        {"1", 1_ext, 1.0L},
        {"3.14159", 3.14159_ext, 3.14159L},
        {"0.00001", 0.00001_ext, 0.00001L},
        {"97.104", 97.104_ext, 97.104L},
        {"1e15", 1e15_ext, 1e15L},
        {"1e-9", 1e-9_ext, 1e-9L},
        {"2.5e-30", 2.5e-30_ext, 2.5e-30L},
        {"123456789012345678901234567", 123456789012345678901234567.0_ext, 123456789012345678901234567.0L},
        // 37 digits, the most the reader takes; and a value near a tie.
        {"2 pi", 6.283185307179586476925286766559005768_ext, 6.283185307179586476925286766559005768L},
        {"191.379...", 191.37931034482758622_ext, 191.37931034482758622L},
        {"0.1", 0.1_ext, 0.1L},
        // The hexadecimal forms other tests use for 1e-499 and 1e4932.
        {"1e-499", 0xa.40990a804d2811fp-1661_ext, 1e-499L},
        {"1e4932", 0xd.72cb2a95c7ef6cdp+16380_ext, 1e4932L},
        {"hex", 0x9.dc5ada82b70b59ep+103_ext, 0x9.dc5ada82b70b59ep+103L},
        {"hex tiny", 0x8p-3_ext, 0x8p-3L},
        {"hex huge", 0xa.e3511626ed559fp+15304_ext, 0xa.e3511626ed559fp+15304L},
    };
    for (const LiteralCase& c : cases)
        EXPECT_EQ(BitsOf(c.parsed), HardwareBits(c.literal)) << c.text;
}

}  // namespace
}  // namespace pendulum

#endif
