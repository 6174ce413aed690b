#pragma once

// The study's sine and cosine of a double, for its scalar code: the one lane
// instance of study/double_sine_cosine-inl.h, so that every value is the bits
// the vector code gives in any lane.

namespace pendulum {

struct SineAndCosine {
    double sine = 0;
    double cosine = 0;
};

SineAndCosine DoubleSineCosine(double x);
double DoubleSin(double x);
double DoubleCos(double x);

}  // namespace pendulum
