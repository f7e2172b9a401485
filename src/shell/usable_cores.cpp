/*
 * Counts the processors in this process's affinity mask, falls back to the hardware thread count
 * when the mask cannot be read, and never answers below 1.
 */
#include "shell/usable_cores.h"

#include <algorithm>
#include <bitset>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace nerith::shell {

unsigned usable_cores() {
#ifdef _WIN32
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  // hardware_concurrency may report 0, which max turns into 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace nerith::shell
