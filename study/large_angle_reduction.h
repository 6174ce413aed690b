#pragma once

// The reduction of a large angle by quarter turns, for the study's double
// sine and cosine (study/double_sine_cosine-inl.h), which reduce smaller
// angles in vector registers by themselves.

namespace pendulum {

// x = (4 j + quarter) pi/2 + high + low for some integer j, with quarter in
// {0, 1, 2, 3} (a double, as the vector code selects with it), |high| <=
// pi/4 and |low| <= ulp(high) / 2.
struct ReducedAngle {
    double quarter = 0;
    double high = 0;
    double low = 0;
};

// For every finite x with |x| >= 2^-1, within 2^-125 of a quarter turn
// (absolute) before the rounding of high and low, and a distance of every
// double from a multiple of pi/2 is never below 2^-62, so high + low is
// within 2^-60 of the reduced angle relative. Non-finite x gives NaN in
// high.
ReducedAngle ReduceLargeAngle(double x);

}  // namespace pendulum
