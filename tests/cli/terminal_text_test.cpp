/*
 * Feeds strings to TerminalSafeText and compares the result byte for byte. Control bytes and bytes
 * that do not form valid UTF-8 must come out as a visible \x and two hex digits, while printable
 * ASCII and well-formed UTF-8 pass unchanged. The cases are a table of input and expected output,
 * which one parameterized test runs through under the name given in each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "pendulum/cli/terminal_text.h"
#include "tests/support/param_names.h"

namespace pendulum {
namespace {

struct TerminalCase {
    const char* name;
    // A std::string, because the controlBytes case contains a zero byte. It is built with its
    // length, 5, as a plain literal would end at that zero.
    std::string text;
    std::string shown;
};

class TerminalSafeTextTest : public testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalSafeTextTest, EscapesWhatATerminalWouldActOn)
{
    EXPECT_EQ(TerminalSafeText(GetParam().text), GetParam().shown);
}

// Some literals are cut in two after \x9b because a hex escape takes in as many hex digits as
// follow: "\x9b31" would be read as one oversized character. In the expected texts the backslash
// is doubled, so they hold the escape as four visible characters.
INSTANTIATE_TEST_SUITE_P(Texts, TerminalSafeTextTest,
                         testing::Values(TerminalCase{"plainMessage", "'1.5x' is not a valid floating point value",
                                                      "'1.5x' is not a valid floating point value"},
                                         // a colour change and a window-title sequence
                                         TerminalCase{"colourChange", "'\x1b[31mred' x", "'\\x1b[31mred' x"},
                                         TerminalCase{"windowTitle", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
                                         TerminalCase{"controlBytes", std::string("a\0b\n\x7f", 5),
                                                      "a\\x00b\\x0a\\x7f"},
                                         // the C1 CSI in UTF-8, and printable UTF-8 kept as it is
                                         TerminalCase{"c1ControlInUtf8",
                                                      "\xc2\x9b"
                                                      "2J",
                                                      "\\xc2\\x9b2J"},
                                         TerminalCase{"printableUtf8", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
                                         // the 8-bit CSI as a raw byte, and other bytes outside UTF-8
                                         TerminalCase{"rawC1Control",
                                                      "--bo\x9b"
                                                      "31mgus",
                                                      "--bo\\x9b31mgus"},
                                         TerminalCase{"latin1Text", "caf\xe9 au lait", "caf\\xe9 au lait"},
                                         TerminalCase{"cutSequence", "\xe2\x82", "\\xe2\\x82"},
                                         TerminalCase{"overlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
                                         TerminalCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                                         TerminalCase{"fourByteEmoji", "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"}),
                         CaseName());

}  // namespace
}  // namespace pendulum
