#pragma once

namespace pendulum {

// The cores this process may run on: its CPU affinity (taskset, a Slurm task
// with one CPU, a container's cpuset) where the system keeps one, as nproc
// counts, rather than every core the machine has. A second thread on a
// process held to one core only takes turns with the first. At least 1.
int UsableCores();

}  // namespace pendulum
