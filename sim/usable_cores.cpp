#include "pendulum/sim/usable_cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <vector>
#endif

namespace pendulum {

int UsableCores()
{
#if defined(__linux__)
    // The mask can be wider than cpu_set_t on machines with many cores: grow
    // it until the kernel takes it.
    for (std::size_t cpus = CPU_SETSIZE; cpus <= std::size_t{1} << 20; cpus *= 2) {
        std::vector<unsigned long> bits((cpus + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long)));
        const std::size_t bytes = bits.size() * sizeof(unsigned long);
        auto* const set = reinterpret_cast<cpu_set_t*>(bits.data());
        if (sched_getaffinity(0, bytes, set) == 0)
            return std::max(1, CPU_COUNT_S(bytes, set));
    }
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace pendulum
