#pragma once

// The x87's own sine and cosine instructions, for comparison with the
// correctly rounded functions; they need long double to be the x87 format.

#include "pendulum/sim/extended.h"

namespace pendulum {

#if !PENDULUM_EXTENDED_IS_SOFTWARE
struct X87Trig {
    static Extended Sin(double x)
    {
        Extended result;
        asm("fsin" : "=t"(result) : "0"(static_cast<Extended>(x)));
        return result;
    }
    static Extended Cos(double x)
    {
        Extended result;
        asm("fcos" : "=t"(result) : "0"(static_cast<Extended>(x)));
        return result;
    }
};
#endif

}  // namespace pendulum
