#include "study/double_sine_cosine.h"

#include <hwy/highway.h>

#include "study/double_sine_cosine-inl.h"

namespace pendulum {

namespace hn = hwy::HWY_NAMESPACE;

SineAndCosine DoubleSineCosine(double x)
{
    const hn::CappedTag<double, 1> d;
    const auto result = HWY_NAMESPACE::SineCosine(d, hn::Set(d, x));
    return {hn::GetLane(result.sine), hn::GetLane(result.cosine)};
}

double DoubleSin(double x) { return DoubleSineCosine(x).sine; }

double DoubleCos(double x) { return DoubleSineCosine(x).cosine; }

}  // namespace pendulum
