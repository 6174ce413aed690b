#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "pendulum/cli/grid_picture.h"
#include "pendulum/sim/run_fields.h"

namespace pendulum {
namespace {

constexpr double kPi = std::numbers::pi;

struct CellPair {
    const char* name;
    CellOutcome first;
    CellOutcome second;
    bool sameAttractor;
};

void PrintTo(const CellPair& pair, std::ostream* out) { *out << pair.name; }

class BasinAttractors : public testing::TestWithParam<CellPair> {};

// Two cells of a basin lie on one attractor when period and winding agree
// and their section points lie within 0.01 of each other, theta taken on the
// circle: across the seam at pi as anywhere else, whatever lookup finds them.
TEST_P(BasinAttractors, AreOneWhenTheirPointsAreWithinAHundredth)
{
    GridPicture picture(GridKind::Basin, MakeGridAxis(*FieldNamed("start-theta"), 0, 1, 2),
                        MakeGridAxis(*FieldNamed("start-omega"), 0, 0, 1), QStringLiteral("basin"));
    picture.Add(GridCell{0, 0, 0, 0, GetParam().first, 0});
    picture.Add(GridCell{0, 1, 1, 0, GetParam().second, 0});
    const StudyFigure figure = picture.Figure();
    ASSERT_EQ(figure.colors.size(), 2u);
    EXPECT_EQ(figure.colors[0] == figure.colors[1], GetParam().sameAttractor);
    EXPECT_EQ(figure.legend.size(), GetParam().sameAttractor ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BasinAttractors,
    testing::Values(CellPair{"samePoint", {1, 0, 0.5, 1}, {1, 0, 0.5, 1}, true},
                    CellPair{"acrossThePiSeam", {1, 1, -kPi + 0.002, 0}, {1, 1, kPi - 0.006, 0}, true},
                    CellPair{"apartAcrossThePiSeam", {1, 1, -kPi + 0.006, 0}, {1, 1, kPi - 0.006, 0}, false},
                    CellPair{"acrossAnOmegaBoundary", {2, 0, 0.3, 0.0199}, {2, 0, 0.3, 0.0201}, true},
                    CellPair{"acrossAThetaBoundary", {2, 0, -kPi + 0.0195, 1}, {2, 0, -kPi + 0.0205, 1}, true},
                    CellPair{"apartInOmega", {1, 0, 0.3, 0.5}, {1, 0, 0.3, 0.511}, false},
                    CellPair{"otherWinding", {1, 1, 0.3, 0.5}, {1, -1, 0.3, 0.5}, false},
                    CellPair{"otherPeriod", {1, 0, 0.3, 0.5}, {2, 0, 0.3, 0.5}, false}),
    [](const testing::TestParamInfo<CellPair>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pendulum
