#include "extended.h"

namespace pendulum {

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

}  // namespace pendulum
