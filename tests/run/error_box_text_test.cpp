/*
 * Runs ErrorBoxText over a table of messages, grouped by how they end, and compares each result
 * with the text the box is to show.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pendulum/run/error_box_text.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

struct BoxCase {
    const char* name;
    const char* message;
    const char* shown;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.shown; }

class ErrorBoxTextTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCharactersAboveIt)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

// The limit is the code of the full stop, 46: a slash is 47 and gets one appended, a minus is 45
// and does not. The bytes C3 A9 must count as above it too, although they are negative where char
// is signed. An empty message has no last character and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(BoxCase{"letter", "Invalid floating point operation", "Invalid floating point operation."},
                      BoxCase{"letterAfterQuotes", "'abc' is not a valid floating point value",
                              "'abc' is not a valid floating point value."},
                      BoxCase{"digit", "ends in 7", "ends in 7."}, BoxCase{"slash", "ends in /", "ends in /."},
                      BoxCase{"letterBeyondAscii", "ends in \xc3\xa9", "ends in \xc3\xa9."},
                      BoxCase{"fullStop", "already.", "already."}, BoxCase{"quote", "quoted '", "quoted '"},
                      BoxCase{"space", "blank ", "blank "}, BoxCase{"exclamationMark", "bang!", "bang!"},
                      BoxCase{"parenthesis", "(closed)", "(closed)"}, BoxCase{"minus", "minus -", "minus -"},
                      BoxCase{"empty", "", ""}),
    CaseName());

}  // namespace
}  // namespace pendulum
