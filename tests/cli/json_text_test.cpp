/*
 * Checks text meant for other programs to read: JSON strings, JSON numbers and CSV rows. Strings
 * run through a table of inputs and are compared byte for byte. Numbers are compared with fixed
 * text and also parsed back, and the CSV is built by successive appends and compared whole. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

#include "pendulum/cli/json_text.h"
#include "pendulum/run/csv_rows.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

// The input is a std::string, not a char pointer, so that a case can hold a NUL byte in its
// middle.
struct JsonCase {
    const char* name;
    std::string bytes;
    std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.json; }

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, EscapesAndRepairs) { EXPECT_EQ(JsonString(GetParam().bytes), GetParam().json); }

// The otherControls case passes its length, 5, because a bare literal would end at the NUL and
// lose the x after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    ::testing::Values(
        JsonCase{"empty", "", R"("")"},
        JsonCase{"plainMessage", "'abc' is not a valid floating point value.",
                 R"("'abc' is not a valid floating point value.")"},
        JsonCase{"quoteBackslashSlash", "a\"b\\c/", R"("a\"b\\c/")"},
        JsonCase{"shortEscapes", "\t\n\r\b\f", R"("\t\n\r\b\f")"},
        JsonCase{"otherControls", std::string("\x01\x1f\x7f\0x", 5), R"("\u0001\u001f\u007f\u0000x")"},
        // Valid UTF-8 passes unchanged, two to four bytes.
        JsonCase{"validUtf8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        // Each byte outside valid UTF-8 becomes U+FFFD: a stray continuation,
        // a lone lead byte, a cut sequence at the end, an overlong form, a
        // surrogate, a code point beyond U+10FFFF.
        JsonCase{"strayContinuation", "a\x80z", "\"a\xef\xbf\xbdz\""},
        JsonCase{"loneLeadByte", "\xff", "\"\xef\xbf\xbd\""},
        JsonCase{"cutSequence", "\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        JsonCase{"overlongForm", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        JsonCase{"surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        JsonCase{"beyondU10FFFF", "\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""}),
    CaseName());

TEST(JsonNumberTest, WritesTheShortestTextThatReadsBack)
{
    EXPECT_EQ(JsonNumber(21.574406764623994), "21.574406764623994");
    // Seventeen digits go in and sixteen come out, since both texts read back as the same double.
    EXPECT_EQ(JsonNumber(0.82001760053593931), "0.8200176005359393");
    EXPECT_EQ(JsonNumber(133.3333866683584), "133.3333866683584");
    EXPECT_EQ(JsonNumber(1), "1");
    EXPECT_EQ(JsonNumber(-0.5), "-0.5");
    // These compare for exact equality, from the smallest subnormal, 5e-324, to the largest finite
    // double; one lost digit could give a neighbouring value.
    for (double value : {0.1, 1.0 / 3, 144126112462394272.0, 5e-324, std::numeric_limits<double>::max()})
        EXPECT_EQ(std::strtod(JsonNumber(value).c_str(), nullptr), value) << JsonNumber(value);
}

TEST(CsvRowsTest, WritesOneRowPerReportWithShortestNumbers)
{
    std::string csv(kCsvHeader);
    // Seven values make six columns: the second one, true, does not appear in the row.
    AppendCsvRow(csv, StepReport{355047, true, 621, 480, -1.50973702525103, 8.21994956512498, 18});
    AppendCsvRow(csv, StepReport{34, true, 266, 468640021, 34362342944.71586, -0.1, 0});
    EXPECT_EQ(csv, "step,x,y,omega,theta,progress\n"
                   "355047,621,480,-1.50973702525103,8.21994956512498,18\n"
                   "34,266,468640021,34362342944.71586,-0.1,0\n");
}

}  // namespace
}  // namespace pendulum
