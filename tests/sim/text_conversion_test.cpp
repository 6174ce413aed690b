#include <gtest/gtest.h>

#include "sim/text_conversion.h"

namespace pendulum {
namespace {

TEST(TextToRealTest, ReadsDefaultFrequency)
{
    EXPECT_EQ(static_cast<double>(TextToReal("0.6666666")), 0.6666666);
}

}  // namespace
}  // namespace pendulum
