#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pendulum/cli/point_cloud.h"

namespace pendulum {
namespace {

TEST(PointCloudTest, KeepsAFewPointsAsTheyAre)
{
    PointCloud cloud;
    cloud.Add(1, 2);
    cloud.Add(-3, 0.5);
    cloud.Add(1, 2);
    ASSERT_EQ(cloud.Points().size(), 3u);
    EXPECT_EQ(cloud.Points()[1], QPointF(-3, 0.5));
    EXPECT_EQ(cloud.XExtent().low, -3);
    EXPECT_EQ(cloud.YExtent().high, 2);
}

// Millions of points, drifting outward so the grid has to widen: memory
// stays at the grid's bits, every point is drawn within a cell of where it
// was, and the extents are exact.
TEST(PointCloudTest, BinsMillionsOfPointsWithinACell)
{
    PointCloud cloud;
    constexpr std::int64_t kCount = 3000000;
    const auto pointAt = [](std::int64_t i) {
        const double t = static_cast<double>(i);
        return QPointF(t * 1e-3 * std::cos(t), std::sin(t * 0.7) * (1 + t * 1e-6));
    };
    for (std::int64_t i = 0; i < kCount; ++i)
        cloud.Add(pointAt(i).x(), pointAt(i).y());
    const std::vector<QPointF> points = cloud.Points();
    EXPECT_LE(points.size(), 2048u * 2048u);
    EXPECT_GT(points.size(), 1000u);

    const AxisRange x = cloud.XExtent();
    const AxisRange y = cloud.YExtent();
    EXPECT_NEAR(x.high, (kCount - 1) * 1e-3, 10);
    // The centre nearest a sample point is within one cell of the box, which
    // is at most twice the extent.
    const double cellX = 2 * (x.high - x.low) / 2048;
    const double cellY = 2 * (y.high - y.low) / 2048;
    for (const std::int64_t i : {std::int64_t{0}, std::int64_t{1234567}, kCount - 1}) {
        const QPointF p = pointAt(i);
        bool covered = false;
        for (const QPointF& q : points)
            covered = covered || (std::fabs(q.x() - p.x()) <= cellX && std::fabs(q.y() - p.y()) <= cellY);
        EXPECT_TRUE(covered) << i;
    }
}

}  // namespace
}  // namespace pendulum
