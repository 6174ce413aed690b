// Progress on a stream that is not a terminal: a batch log gets a plain line
// now and then with the share done and the time left, and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "pendulum/cli/terminal_progress.h"

namespace pendulum {
namespace {

std::string Contents(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    return text;
}

TEST(TerminalProgressTest, ALogGetsPlainLinesWithTheTimeLeft)
{
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    {
        TerminalProgress progress(log, std::chrono::steady_clock::duration::zero());
        progress.Show(0);  // nothing known yet
        progress.Show(25);
        progress.Show(100);  // done: the summary follows instead
        progress.Finish();
    }
    const std::string text = Contents(log);
    EXPECT_EQ(text.rfind("pendulum-plot: 25% done, about ", 0), 0u) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    std::fclose(log);
}

TEST(TerminalProgressTest, LinesComeNoMoreOftenThanTheInterval)
{
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    TerminalProgress progress(log, std::chrono::hours(1));
    for (int percent = 1; percent < 100; ++percent)
        progress.Show(percent);
    EXPECT_TRUE(Contents(log).empty());
    std::fclose(log);
}

}  // namespace
}  // namespace pendulum
