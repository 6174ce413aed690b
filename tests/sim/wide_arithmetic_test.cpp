// The 128-bit product, shifts and the 128 / 64-bit division built from
// 64-bit operations, which the software extended type and the sine and
// cosine use where the processor has no wide instructions (WebAssembly, and
// ARM64 for the division): against the compiler's full-width arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "pendulum/sim/soft_extended.h"
#include "pendulum/sim/wide_product.h"

namespace pendulum {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Edges of the halves and of the whole word, then random words of random
// length, so that divisors of every size appear.
std::vector<std::uint64_t> Words()
{
    std::vector<std::uint64_t> words = {0,
                                        1,
                                        2,
                                        0xffffffffu,
                                        0x100000000u,
                                        0x1ffffffffu,
                                        kMax >> 1,
                                        kMax - 1,
                                        kMax,
                                        std::uint64_t{1} << 63,
                                        (std::uint64_t{1} << 63) + 1,
                                        0x8000000080000000u,
                                        0xffffffff00000000u};
    std::mt19937_64 random(29);
    for (int i = 0; i < 400; ++i)
        words.push_back(random() >> (random() % 64));
    return words;
}

TEST(WideArithmeticTest, ProductByHalvesIsTheFullProduct)
{
    const std::vector<std::uint64_t> words = Words();
    int mismatches = 0;
    for (const std::uint64_t a : words) {
        for (const std::uint64_t b : words) {
            if (WideProductByHalves(a, b) != static_cast<WideUnsigned>(a) * b && ++mismatches <= 5)
                ADD_FAILURE() << a << " * " << b;
        }
    }
    EXPECT_EQ(mismatches, 0);
    static_assert(WideProductByHalves(kMax, kMax) == static_cast<WideUnsigned>(kMax) * kMax);
}

// Every shift of both directions, on values whose two words take the edge
// and random words, so that each bit crossing between the words is seen.
TEST(WideArithmeticTest, ShiftsByWordsAreThePlainShifts)
{
    const std::vector<std::uint64_t> words = Words();
    int mismatches = 0;
    for (std::size_t i = 0; i < words.size(); i += 7) {
        for (std::size_t k = 0; k < words.size(); k += 11) {
            const WideUnsigned value = (static_cast<WideUnsigned>(words[i]) << 64) | words[k];
            for (int shift = 0; shift < 128; ++shift) {
                if (ShiftRightByWords(value, shift) != value >> shift && ++mismatches <= 5)
                    ADD_FAILURE() << words[i] << ":" << words[k] << " >> " << shift;
                if (ShiftLeftByWords(value, shift) != value << shift && ++mismatches <= 5)
                    ADD_FAILURE() << words[i] << ":" << words[k] << " << " << shift;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(WideArithmeticTest, DivisionByDigitsGivesQuotientAndRemainder)
{
    const std::vector<std::uint64_t> words = Words();
    std::mt19937_64 random(31);
    int mismatches = 0;
    for (const std::uint64_t divisor : words) {
        if (divisor == 0)
            continue;
        // High parts below the divisor: 0, the largest, and random ones.
        for (const std::uint64_t high : {std::uint64_t{0}, divisor - 1, random() % divisor, random() % divisor}) {
            for (const std::uint64_t low : {std::uint64_t{0}, kMax, random(), random()}) {
                const WideUnsigned dividend = (static_cast<WideUnsigned>(high) << 64) | low;
                std::uint64_t remainder = 0;
                const std::uint64_t quotient = soft_extended_detail::DivideWideByDigits(high, low, divisor, remainder);
                if ((quotient != dividend / divisor || remainder != dividend % divisor) && ++mismatches <= 5)
                    ADD_FAILURE() << "(" << high << " 2^64 + " << low << ") / " << divisor;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace pendulum
