#pragma once

// Code elsewhere in the process can leave the upper halves of the AVX
// registers in use (in pendulum-plot something in the Qt start-up does);
// until a vzeroupper, every plain SSE instruction then carries a false
// dependency on them, and the Runge-Kutta loops, nothing but SSE arithmetic
// and libm calls, ran ten times slower there than in a bare program. Cleared
// before each stretch of integration, which costs a few cycles.

namespace pendulum {

inline void ClearUpperVectorState()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool kHasAvx = __builtin_cpu_supports("avx");
    if (kHasAvx)
        asm volatile("vzeroupper");
#endif
}

}  // namespace pendulum
