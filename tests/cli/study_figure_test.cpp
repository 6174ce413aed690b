#include <gtest/gtest.h>

#include <cstddef>

#include "cli/study_figure.h"

namespace pendulum {
namespace {

TEST(StudyFigureTest, DotsShrinkFromThreePixelsToOneAsPointsMultiply)
{
    const struct {
        std::size_t points;
        double low;
        double high;
    } cases[] = {
        {0, 3, 3}, {1, 3, 3}, {4, 3, 3}, {100, 2.2, 2.8}, {10000, 1.4, 2}, {300000, 1, 1}, {10000000, 1, 1},
    };
    for (const auto& [points, low, high] : cases) {
        EXPECT_GE(MarkerRadius(points), low) << points;
        EXPECT_LE(MarkerRadius(points), high) << points;
    }
    double previous = MarkerRadius(1);
    for (std::size_t points = 2; points < 100000000; points = points * 3 / 2 + 1) {
        EXPECT_LE(MarkerRadius(points), previous) << points;
        previous = MarkerRadius(points);
    }
}

}  // namespace
}  // namespace pendulum
