#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "pendulum/run/real_to_text.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

struct TextCase {
    double value;
    const char* text;
    const char* readout;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.text; }

class RealToTextTableTest : public ::testing::TestWithParam<TextCase> {};

// A case by the number it writes.
template <typename Case>
std::string ValueName(const ::testing::TestParamInfo<Case>& info)
{
    return NumberName(info.param.value);
}

TEST_P(RealToTextTableTest, WritesTheTextAndTheReadoutShowsItsFirstFiveCharacters)
{
    const TextCase& c = GetParam();
    const std::string text = RealToText(c.value, ".");
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ReadoutText(text), c.readout);
}

INSTANTIATE_TEST_SUITE_P(ReadoutTable, RealToTextTableTest,
                         ::testing::Values(TextCase{-1.23456789012345, "-1.23456789012345", "-1.23"},
                                           TextCase{0.5, "0.5", "0.5  "}, TextCase{12, "12", "12   "},
                                           TextCase{0, "0", "0    "}, TextCase{-0.0, "0", "0    "},
                                           TextCase{1234.5, "1234.5", "1234."}, TextCase{-12345.6, "-12345.6", "-1234"},
                                           TextCase{0.0001, "0.0001", "0.000"}, TextCase{0.00002, "2E-5", "2E-5 "},
                                           TextCase{-0.0000153, "-1.53E-5", "-1.53"}, TextCase{1e15, "1E15", "1E15 "}),
                         ValueName<TextCase>);

struct FormCase {
    double value;
    const char* text;
};

void PrintTo(const FormCase& c, std::ostream* out) { *out << c.text; }

class RealToTextFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(RealToTextFormTest, ChoosesFixedOrScientificByTheExponent)
{
    EXPECT_EQ(RealToText(GetParam().value, "."), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    ExponentBoundaries, RealToTextFormTest,
    ::testing::Values(
        // e = 15, the largest fixed exponent: 15 digits before the separator.
        FormCase{123456789012345.0, "123456789012345"}, FormCase{100000000000000.0, "100000000000000"},
        FormCase{999999999999999.0, "999999999999999"},
        // e = 16: scientific, trailing zeros dropped.
        FormCase{1234567890123456.0, "1.23456789012346E15"}, FormCase{-2.5e15, "-2.5E15"},
        // e = -3 is still fixed, e = -4 is not.
        FormCase{0.000123, "0.000123"}, FormCase{0.0009999, "0.0009999"}, FormCase{0.0000999, "9.99E-5"},
        FormCase{1e-300, "1E-300"}, FormCase{1.5e300, "1.5E300"}, FormCase{5e-324, "4.94065645841247E-324"},
        // Fixed with fewer digits than the exponent: filled with zeros.
        FormCase{12000, "12000"}, FormCase{0.6666666, "0.6666666"}, FormCase{21.574406764623994, "21.574406764624"},
        FormCase{0.82001760053593931, "0.820017600535939"}),
    ValueName<FormCase>);

INSTANTIATE_TEST_SUITE_P(Rounding, RealToTextFormTest,
                         ::testing::Values(
                             // A carry out of the first digit gives 1 and raises the exponent,
                             // which can move the text from the fixed to the scientific form or
                             // back.
                             FormCase{999999999999999.5, "1E15"}, FormCase{9999999999999998.0, "1E16"},
                             FormCase{0.9999999999999999, "1"}, FormCase{-9.9999999999999995e-5, "-0.0001"},
                             // The 16th digit alone decides: ...4999 is cut, ...5 rounds up.
                             FormCase{1.0000000000000049, "1"}, FormCase{1.000000000000005, "1.00000000000001"},
                             // 0.30000000000000004441: 18 digits end ...000044, cut.
                             FormCase{0.1 + 0.2, "0.3"},
                             // 1.56308045020871499986 is 1.56308045020871500 at 18 digits, whose
                             // 16th digit 5 then rounds up; rounding once to 15 digits would not.
                             FormCase{1.563080450208715, "1.56308045020872"}),
                         ValueName<FormCase>);

TEST(RealToTextTest, WritesTheGivenSeparator)
{
    EXPECT_EQ(RealToText(-1.23456789012345, ","), "-1,23456789012345");
    EXPECT_EQ(ReadoutText(RealToText(-1.23456789012345, ",")), "-1,23");
    EXPECT_EQ(RealToText(-0.0000153, ","), "-1,53E-5");
    EXPECT_EQ(RealToText(0.0001, ","), "0,0001");
    EXPECT_EQ(RealToText(12, ","), "12");
}

TEST(ReadoutTextTest, CutsAndFillsByCharactersNotBytes)
{
    EXPECT_EQ(ReadoutText(""), "     ");
    EXPECT_EQ(ReadoutText("123456"), "12345");
    // A two-byte separator counts as one character and is never split.
    EXPECT_EQ(ReadoutText("1\xd9\xab"
                          "2345"),
              "1\xd9\xab"
              "234");
    EXPECT_EQ(ReadoutText("123\xd9\xab"), "123\xd9\xab ");
}

}  // namespace
}  // namespace pendulum
