#pragma once

// Branches of periodic orbits followed as one parameter moves, by
// pseudo-arclength continuation on the section map: each step predicts
// along the branch's tangent and corrects with Newton on the orbit's
// equations plus one that keeps the step's length, so that a branch is
// followed through its folds. Along the way the multipliers are watched:
// one through +1 is a fold, one through -1 a period doubling, each located
// to within 1e-10 of it. At a doubling the branch of twice the period can
// be taken in turn, and so down a cascade. A second parameter then follows
// a fold or a doubling across a plane (FollowSpecialCurve).

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pendulum/study/periodic_orbit.h"

namespace pendulum {

enum class BranchPointKind : std::uint8_t {
    kRegular,
    kFold,            // a multiplier through +1: the branch turns back in the parameter
    kPeriodDoubling,  // a multiplier through -1: a branch of twice the period meets it
};

// A point's kind as the outputs write it: "regular", "fold",
// "period-doubling".
const char* BranchPointWords(BranchPointKind kind);

struct BranchPoint {
    int branch = 0;          // 0 the first, then in the order they are taken
    std::int64_t index = 0;  // along its branch, from 0
    double parameter = 0;
    PeriodicOrbit orbit;
    BranchPointKind kind = BranchPointKind::kRegular;
};

// A branch taken, and where it came from.
struct BranchInfo {
    int branch = 0;
    int parent = -1;      // the branch whose doubling it was taken at; -1 for the first
    double doubling = 0;  // that doubling's parameter
    int period = 0;
    std::int64_t turns = 0;
    double startParameter = 0;
    std::string end;  // why it ended, in words
    double endParameter = 0;
    std::int64_t points = 0;
};

// The parameters of the orbits continuation can move: force-amplitude,
// drive-frequency and quality-factor.
bool IsOrbitParameterField(int field);
std::string OrbitParameterFieldNames();  // "force-amplitude, drive-frequency or quality-factor"

struct ContinuationOptions {
    OrbitOptions orbit;
    int field = 0;  // the parameter, an orbit parameter field
    // The window it may move in; a branch that leaves it ends at its edge.
    double low = 0;
    double high = 0;
    bool upward = true;  // the direction the parameter first moves in
    // The arclength step in (theta, omega, parameter): the first, and the
    // range step control keeps it in.
    double firstStep = 1e-3;
    double smallestStep = 1e-10;
    double largestStep = 0.02;
    std::int64_t maxPointsPerBranch = 20000;
    // Take the branch of twice the period at each doubling where an orbit
    // loses its stability, down to branches of this period at most.
    bool cascade = false;
    int maxPeriod = 64;
};

struct ContinuationSummary {
    std::vector<BranchInfo> branches;
    std::vector<BranchPoint> specialPoints;  // in the order located
    std::int64_t points = 0;
};

using BranchPointSink = std::function<void(const BranchPoint&)>;

// Checks the options (integrator, field, window, steps); throws
// StudyRequestError.
void CheckContinuationRequest(const RunParameters& parameters, const ContinuationOptions& options, int period);

// Follows the branch through `start`, an orbit at `parameters` (whose field
// lies in the window), handing each point to onPoint in the order computed:
// the branch's points, each special point where it is located, a cascade's
// branches as they are taken (depth first, so that the doublings come in
// the cascade's order; a parent goes on past its doubling afterwards).
ContinuationSummary FollowBranch(const RunParameters& parameters, const ContinuationOptions& options,
                                 const PeriodicOrbit& start, const BranchPointSink& onPoint);

// The doublings along a cascade: the first of each branch of the chain
// that each branch taken from the one before it makes, the last one's too.
std::vector<double> CascadeDoublings(const ContinuationSummary& summary);

// The doublings of a cascade in order, the ratios of the gaps between them:
// (a[n] - a[n-1]) / (a[n+1] - a[n]), which tend to Feigenbaum's 4.6692...
std::vector<double> FeigenbaumRatios(std::span<const double> doublings);
inline constexpr double kFeigenbaumDelta = 4.669201609102990;

// A fold or a doubling followed in two parameters: the points where the
// orbit of its period has a multiplier of +1 or -1, a curve in the plane of
// the two.
struct CurveOptions {
    OrbitOptions orbit;
    BranchPointKind kind = BranchPointKind::kPeriodDoubling;
    int xField = 0;
    int yField = 0;
    double xLow = 0;
    double xHigh = 0;
    double yLow = 0;
    double yHigh = 0;
    double firstStep = 1e-3;
    double smallestStep = 1e-10;
    double largestStep = 0.02;
    std::int64_t maxPointsPerSide = 20000;
};

struct CurvePoint {
    int side = 0;            // 0 and 1: the curve's two directions from its start
    std::int64_t index = 0;  // from the start, which both sides share as index 0
    double x = 0;
    double y = 0;
    PeriodicOrbit orbit;
};

struct CurveSummary {
    std::int64_t points = 0;
    std::array<std::string, 2> ends;  // why each side ended
};

void CheckCurveRequest(const RunParameters& parameters, const CurveOptions& options, int period);

// From `start`, an orbit at `parameters` where it has the kind's multiplier
// (as FollowBranch locates it), both ways along the curve until each side
// leaves the box or Newton no longer holds.
CurveSummary FollowSpecialCurve(const RunParameters& parameters, const CurveOptions& options,
                                const PeriodicOrbit& start, const std::function<void(const CurvePoint&)>& onPoint);

}  // namespace pendulum
