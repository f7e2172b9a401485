/*
 * Counts the processors this process may run on from its affinity mask, falls back to the hardware
 * thread count, and never returns less than one.
 */
#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "shell/usable_cores.h"

namespace nerith::shell {

unsigned usable_cores() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process_mask).count());
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace nerith::shell
