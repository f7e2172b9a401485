/*
 * Counts the CPUs this process may run on, from its affinity mask, else the hardware thread count,
 * never below one.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "shell/usable_cores.h"

namespace nerith::shell {

unsigned usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace nerith::shell
