#include "double_sine_cosine.h"

#include <hwy/highway.h>

#include "double_sine_cosine-inl.h"

// The one-lane form, compiled for the build's own instruction set. Highway's
// operations are always inlined and carry that set's target attributes
// (on ARM64 more than the compiler's baseline), so whatever calls them must
// carry the same.
HWY_BEFORE_NAMESPACE();
namespace pendulum {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

SineAndCosine OneLaneSineCosine(double x)
{
    const hn::CappedTag<double, 1> d;
    const auto result = SineCosine(d, hn::Set(d, x));
    return {hn::GetLane(result.sine), hn::GetLane(result.cosine)};
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace pendulum
HWY_AFTER_NAMESPACE();

namespace pendulum {

SineAndCosine DoubleSineCosine(double x) { return HWY_NAMESPACE::OneLaneSineCosine(x); }

double DoubleSin(double x) { return DoubleSineCosine(x).sine; }

double DoubleCos(double x) { return DoubleSineCosine(x).cosine; }

}  // namespace pendulum
