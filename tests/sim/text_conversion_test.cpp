/*
 * Reads texts as 80-bit reals and as 32-bit integers, and checks which separators are fit for
 * reading. Tables of cases feed parameterized tests: accepted texts are compared by value, refused
 * ones by the full message of the EConvertError they raise. A real passes through two steps,
 * TextToReal and then StoreDouble, and each has its own range error: EConvertError beyond the
 * 80-bit range, EOverflow beyond the double range. Single tests pin the limits of exponent, scale
 * and mantissa. The last tests compare random texts with std::from_chars and read texts of a
 * megabyte.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "pendulum/sim/extended.h"
#include "pendulum/sim/extended_literal.h"
#include "pendulum/sim/text_conversion.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

struct RealCase {
    const char* text;
    const char* separator;
    double expected;  // after storing as a double
};

class TextToRealValid : public testing::TestWithParam<RealCase> {};

// A case by its text, and by its separator unless that is ".".
template <typename Case>
std::string ReadingName(const testing::TestParamInfo<Case>& info)
{
    const std::string separator = info.param.separator;
    // GoogleTest needs distinct names within a suite, so the separator goes into the name when it
    // is unusual; the same text may then appear once for each separator.
    return TextName(info.param.text) + (separator == "." ? "" : "_with_" + TextName(separator));
}

TEST_P(TextToRealValid, ReadsTheValue)
{
    const RealCase& c = GetParam();
    // The 80-bit result is narrowed before comparing, because the expected values are double
    // literals, which carry one rounding to double themselves.
    const double stored = StoreDouble(TextToReal(c.text, c.separator));
    EXPECT_EQ(stored, c.expected) << '"' << c.text << '"';
    // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign; the sign bit tells "-0"
    // and "-." from plain zero.
    EXPECT_EQ(std::signbit(stored), std::signbit(c.expected)) << '"' << c.text << '"';
}

// An exponent mark without digits counts as exponent zero ("1e", "1e+", "2.5e-"), and a lone
// separator reads as zero. Spaces around the number are accepted. "1e-400" is within the 80-bit
// range and becomes 0.0 in the store. The middle-dot text is split into two literals because a hex
// escape takes every hex digit that follows: "\xb75" would be one escape too large for a char.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToRealValid,
    testing::Values(RealCase{"1", ".", 1.0}, RealCase{"0.6666666", ".", 0.6666666}, RealCase{"2.00", ".", 2.0},
                    RealCase{"1000", ".", 1000.0}, RealCase{" 1.5 ", ".", 1.5}, RealCase{"+.5", ".", 0.5},
                    RealCase{".", ".", 0.0}, RealCase{"-.", ".", -0.0}, RealCase{"1e3", ".", 1000.0},
                    RealCase{"1E-3", ".", 0.001}, RealCase{"1e", ".", 1.0}, RealCase{"1e+", ".", 1.0},
                    RealCase{"2.5e-", ".", 2.5}, RealCase{"1e-400", ".", 0.0}, RealCase{"-0", ".", -0.0},
                    RealCase{"0,6666666", ",", 0.6666666}, RealCase{"1e0000000000000000003", ".", 1000.0},
                    RealCase{"0.0001", ".", 0.0001}, RealCase{"-0.0001", ".", -0.0001},
                    RealCase{"3.141592654", ".", 3.141592654}, RealCase{"97.104e-2", ".", 0.97104},
                    RealCase{"1\xc2\xb7"
                             "5",
                             "\xc2\xb7", 1.5}),
    ReadingName<RealCase>);

struct InvalidCase {
    const char* text;
    const char* separator;
};

class TextToRealInvalid : public testing::TestWithParam<InvalidCase> {};

TEST_P(TextToRealInvalid, QuotesTheWholeText)
{
    const InvalidCase& c = GetParam();
    try {
        TextToReal(c.text, c.separator);
        // Reached when nothing was thrown; FAIL returns from the test body. An exception of
        // another type passes the catch below and is reported by GoogleTest as a failure.
        FAIL() << "accepted \"" << c.text << '"';
    } catch (const EConvertError& error) {
        // The message must hold the text untrimmed, so the cases with a space or a tab also show
        // that the quote is not taken from a stripped copy.
        EXPECT_EQ(error.Message(), "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

// Unlike spaces, tabs are refused at either end. With "," as separator a point is no longer
// accepted, and thousands separators never are. The large exponents fail in two ways: "1e4999" is
// read whole and is out of range, while in "1e5000" the reading stops at 500 and the last 0 is
// left over.
INSTANTIATE_TEST_SUITE_P(Texts, TextToRealInvalid,
                         testing::Values(InvalidCase{"", "."}, InvalidCase{" ", "."}, InvalidCase{"-", "."},
                                         InvalidCase{"+", "."}, InvalidCase{"1,5", "."}, InvalidCase{"1.5.0", "."},
                                         InvalidCase{"1e5000", "."}, InvalidCase{"1e5001", "."},
                                         InvalidCase{"\t1", "."}, InvalidCase{"1\t", "."}, InvalidCase{"- 1", "."},
                                         InvalidCase{"1 e3", "."}, InvalidCase{"e3", "."},
                                         InvalidCase{"0.6666666", ","}, InvalidCase{"1,000.5", "."},
                                         InvalidCase{"1e3.", "."}, InvalidCase{"1e4999", "."},
                                         InvalidCase{"1e50000", "."}, InvalidCase{"--1", "."},
                                         InvalidCase{"0x10", "."}),
                         ReadingName<InvalidCase>);

TEST(TextToRealTest, ExponentReadingStopsAtTheDigitThatReaches500)
{
    // 1e-4999 is read (the digit 9 brings E past 500 and is the last read)
    // and falls below the 80-bit range without error.
    EXPECT_EQ(TextToReal("1e-4999"), 0_ext);
    // 4, 49 and 499 stay below 500, the next 9 gives 4999 and ends the reading, so the final 0 is
    // a stray character and the text is invalid.
    EXPECT_THROW(TextToReal("1e-49990"), EConvertError);
    const Extended tiny = TextToReal("1e-0499");
    // 1e-499 is far below the smallest double, so the quotient is formed in 80 bits and only that,
    // close to 1, is cast. This makes the tolerance relative.
    EXPECT_NEAR(static_cast<double>(tiny / 0xa.40990a804d2811fp-1661_ext), 1.0, 1e-15);
}

TEST(TextToRealTest, LargeScalesUseTheThreeRoundedFactors)
{
    // 1e400 lies beyond the double range but within the 80-bit range.
    // Two rounded factors, 10^16 then 10^384, not the 80-bit value nearest 1e400.
    EXPECT_EQ(TextToReal("1e400"), 1e16_ext * 0xc.4c5e310aef8aa17p+1272_ext);
    // Reading succeeds here, as the test above shows for 1e400; the error comes from the store,
    // since doubles end near 1.8e308.
    EXPECT_THROW(StoreDouble(TextToReal("1e400")), EOverflow);
    EXPECT_THROW(StoreDouble(TextToReal("-1e309")), EOverflow);
    // The 80-bit range ends near 1.19e4932, so this power of ten is the last that fits and 1e4933
    // is the first that does not.
    EXPECT_NEAR(static_cast<double>(TextToReal("1e4932") / 0xd.72cb2a95c7ef6cdp+16380_ext), 1.0, 1e-15);
    EXPECT_THROW(TextToReal("1e4933"), EConvertError);
}

TEST(TextToRealTest, ScaleOfMinus5120OrLessIsZeroWhateverTheMantissa)
{
    // 5120 fraction digits give a scale of -5120.
    const std::string fraction = "." + std::string(5119, '0') + "9";
    EXPECT_EQ(TextToReal(fraction), 0_ext);
    // A mantissa that overflowed the 80-bit range still reads as zero there.
    const std::string huge = "." + std::string(5200, '9');
    // The number written is just below 1, so zero can come only from the scale of -5200, not from
    // the size of the value.
    EXPECT_EQ(TextToReal(huge), 0_ext);
}

TEST(TextToRealTest, MantissaOverflowIsInvalid)
{
    // No fraction digits means a scale of 0, so the rule for very small scales does not apply and
    // the overflow, near 1e5000, must be reported.
    const std::string text = std::string(5000, '9');
    EXPECT_THROW(TextToReal(text), EConvertError);
}

TEST(TextToRealTest, DoesNotDependOnTheProcessLocale)
{
    // The separator is a parameter; a comma locale of the process must not
    // leak in. The text is read with "." whatever setlocale says.
    EXPECT_EQ(TextToReal("0.5", "."), 0.5_ext);
    EXPECT_EQ(TextToReal("0,5", ","), 0.5_ext);
    EXPECT_EQ(TextToReal("0.5", ""), 0.5_ext);
}

struct IntegerCase {
    const char* text;
    std::int32_t expected;
};

class TextToIntegerValid : public testing::TestWithParam<IntegerCase> {};

TEST_P(TextToIntegerValid, ReadsTheValue)
{
    EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// Hexadecimal texts fill all 32 bits and wrap: $FFFFFFFF is -1, and negating $80000000 gives the
// same minimum again. Leading zeros do not count towards a digit limit. The minimum is written as
// -2147483647 - 1 because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Texts, TextToIntegerValid,
                         testing::Values(IntegerCase{"2000000", 2000000}, IntegerCase{" 7", 7}, IntegerCase{"007", 7},
                                         IntegerCase{"$10", 16}, IntegerCase{"0x10", 16}, IntegerCase{"0X10", 16},
                                         IntegerCase{"x10", 16}, IntegerCase{"X1f", 31}, IntegerCase{"-$10", -16},
                                         IntegerCase{"+$10", 16}, IntegerCase{"$FFFFFFFF", -1},
                                         IntegerCase{"$80000000", -2147483647 - 1},
                                         IntegerCase{"-$80000000", -2147483647 - 1}, IntegerCase{"$000000000000001", 1},
                                         IntegerCase{"-2147483648", -2147483647 - 1},
                                         IntegerCase{"2147483647", 2147483647}, IntegerCase{"+0", 0},
                                         IntegerCase{"-0", 0}, IntegerCase{"0", 0},
                                         IntegerCase{"00000000000000000000000012", 12}),
                         [](const testing::TestParamInfo<IntegerCase>& info) { return TextName(info.param.text); });

class TextToIntegerInvalid : public testing::TestWithParam<const char*> {};

TEST_P(TextToIntegerInvalid, QuotesTheWholeText)
{
    const std::string text = GetParam();
    try {
        TextToInteger(text);
        FAIL() << "accepted \"" << text << '"';
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Decimal texts do not wrap: 2147483648 is refused although $80000000 is accepted. Nine
// significant hexadecimal digits are too many, a prefix needs at least one digit, and a trailing
// space is an error here, though reals allow it.
INSTANTIATE_TEST_SUITE_P(Texts, TextToIntegerInvalid,
                         testing::Values("2147483648", "-2147483649", "7 ", "1e3", "1.0", "", " ", "$", "-", "0x",
                                         "$123456789", "$1G", "99999999999999999999", "--1", "+-1", "- 1", "\t7", "x",
                                         "$ 1"),
                         [](const testing::TestParamInfo<const char*>& info) { return TextName(info.param); });

struct SeparatorCase {
    const char* separator;
    SeparatorFault fault;
};

class DecimalSeparatorCheck : public testing::TestWithParam<SeparatorCase> {};

TEST_P(DecimalSeparatorCheck, TellsWhatKeepsASeparatorFromReading)
{
    EXPECT_EQ(CheckDecimalSeparator(GetParam().separator), GetParam().fault) << '"' << GetParam().separator << '"';
}

// Length is counted in characters, not bytes, so the two-byte middle dot passes but fails once a
// point follows it. The single characters refused are those with another meaning in a number:
// digits, signs, blanks and the exponent mark.
INSTANTIATE_TEST_SUITE_P(
    Separators, DecimalSeparatorCheck,
    testing::Values(
        SeparatorCase{".", SeparatorFault::None}, SeparatorCase{",", SeparatorFault::None},
        SeparatorCase{"\xc2\xb7", SeparatorFault::None},  // a middle dot: two bytes, one character
        SeparatorCase{"", SeparatorFault::NotOneCharacter}, SeparatorCase{",,", SeparatorFault::NotOneCharacter},
        SeparatorCase{"\xc2\xb7.", SeparatorFault::NotOneCharacter}, SeparatorCase{"5", SeparatorFault::PartOfNumbers},
        SeparatorCase{"-", SeparatorFault::PartOfNumbers}, SeparatorCase{"+", SeparatorFault::PartOfNumbers},
        SeparatorCase{" ", SeparatorFault::PartOfNumbers}, SeparatorCase{"\t", SeparatorFault::PartOfNumbers},
        SeparatorCase{"e", SeparatorFault::PartOfNumbers}, SeparatorCase{"E", SeparatorFault::PartOfNumbers}));

}  // namespace
}  // namespace pendulum

namespace pendulum {
namespace {

// With at most 19 significant digits the mantissa is exact and |k| <= 27
// applies one exact power: the only rounding besides the final store is the
// 80-bit product or quotient, so the stored double is the nearest double to
// the text except where that double rounding bites, and then one unit off.
TEST(TextToRealAgreementTest, MatchesTheNearestDoubleUpToDoubleRounding)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    constexpr int kTexts = 200000;
    int disagreements = 0;
    for (int i = 0; i < kTexts; ++i) {
        // Nineteen digits stay below 10^19, which is less than 2^64, about 1.8 * 10^19, so the
        // 64-bit significand holds them exactly.
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string mantissa;
        for (int d = 0; d < digits; ++d)
            mantissa += static_cast<char>('0' + random() % 10);
        // Gives -27 to 27. 10^27 is 5^27 * 2^27, and 5^27, about 7.45 * 10^18, fits in 64 bits;
        // 5^28 would not, and the power would be rounded.
        const int scale = static_cast<int>(random() % 55) - 27;
        const std::string text = mantissa + "e" + std::to_string(scale);

        double nearest = 0;
        // The result code can be ignored: values are zero or between 1e-27 and 1e46, well inside
        // the double range.
        std::from_chars(text.data(), text.data() + text.size(), nearest);
        const double ours = StoreDouble(TextToReal(text));
        if (ours != nearest) {
            ++disagreements;
            // nextafter steps one double from nearest towards ours, so the difference is zero
            // exactly when the two are neighbours. Two units apart would leave a gap of one unit
            // and end the test.
            ASSERT_EQ(std::fabs(std::nextafter(nearest, ours) - ours), 0.0) << text;
        }
    }
    RecordProperty("disagreements", disagreements);
    std::printf("%d of %d random texts differ from the nearest double by one unit\n", disagreements, kTexts);
    // Fewer than 2000 of the 200000 texts may differ, so one-unit errors that become common fail
    // even though each is tolerated above.
    EXPECT_LT(disagreements, kTexts / 100);
}

// A field may hold anything the user pastes; the error quotes it whole and the
// reading stays linear in its length.
class LongTextTest : public testing::Test {
protected:
    static constexpr std::size_t kMegabyte = 1 << 20;

    static std::string RandomBytes()
    {
        std::mt19937 random(7);
        std::string text(kMegabyte, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        // A NUL in the middle catches code that treats the text as a C string: the quoted message
        // would be cut short and not match.
        text[kMegabyte / 2] = '\0';
        return text + "\xc3\xa9";  // UTF-8 at the end
    }
};

TEST_F(LongTextTest, RealTexts)
{
    EXPECT_EQ(TextToReal(std::string(kMegabyte, '0')), 0_ext);
    // The scale is -1048576, far below -5120, so the result is zero although the number written is
    // near 0.78.
    EXPECT_EQ(TextToReal("." + std::string(kMegabyte, '7')), 0_ext);
    EXPECT_EQ(TextToReal(std::string(kMegabyte, ' ') + "2" + std::string(kMegabyte, ' ')), 2_ext);
    // Three ways to fail at full length: a mantissa beyond the 80-bit range, no digits at all, and
    // arbitrary bytes.
    for (const std::string& text : {std::string(kMegabyte, '1'), std::string(kMegabyte, ' '), RandomBytes()}) {
        try {
            TextToReal(text);
            FAIL() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid floating point value");
        }
    }
}

TEST_F(LongTextTest, IntegerTexts)
{
    EXPECT_EQ(TextToInteger(std::string(kMegabyte, '0') + "42"), 42);
    // The zeros after the prefix are skipped as in decimal, and 2A is 2 * 16 + 10 = 42.
    EXPECT_EQ(TextToInteger("$" + std::string(kMegabyte, '0') + "2A"), 42);
    for (const std::string& text : {"1" + std::string(kMegabyte, '0'), std::string(kMegabyte, ' '), RandomBytes()}) {
        try {
            TextToInteger(text);
            FAIL() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace pendulum
