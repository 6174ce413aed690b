/*
 * Brings the calling thread's x87 control word to the fixed run value, writing it only if it
 * differs; with software arithmetic it does nothing.
 */
#include "pendulum/sim/extended.h"

namespace pendulum {

#if PENDULUM_EXTENDED_IS_SOFTWARE

void EnsureFloatEnvironment() {}

#else

namespace {
constexpr std::uint16_t kRunControlWord = 0x037F;
}

void EnsureFloatEnvironment()
{
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    if (word != kRunControlWord) {
        word = kRunControlWord;
        asm volatile("fldcw %0" : : "m"(word));
    }
}

#endif

}  // namespace pendulum
