#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "run/error_box_text.h"

namespace pendulum {
namespace {

struct BoxCase {
    const char* message;
    const char* shown;
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.shown; }

class ErrorBoxTextTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCharactersAboveIt)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(BoxCase{"Invalid floating point operation", "Invalid floating point operation."},
                      BoxCase{"'abc' is not a valid floating point value",
                              "'abc' is not a valid floating point value."},
                      BoxCase{"ends in 7", "ends in 7."}, BoxCase{"ends in /", "ends in /."},
                      BoxCase{"ends in \xc3\xa9", "ends in \xc3\xa9."}, BoxCase{"already.", "already."},
                      BoxCase{"quoted '", "quoted '"}, BoxCase{"blank ", "blank "}, BoxCase{"bang!", "bang!"},
                      BoxCase{"(closed)", "(closed)"}, BoxCase{"minus -", "minus -"}, BoxCase{"", ""}));

}  // namespace
}  // namespace pendulum
