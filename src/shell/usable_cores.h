#pragma once
// How many processors this process may run on: its affinity, not the machine's count, so that a
// reader started under a narrowed affinity (taskset, a job object) sizes its work to it.

namespace nerith::shell {

// At least 1.
unsigned usable_cores();

}  // namespace nerith::shell
