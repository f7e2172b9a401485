/*
 * Keeps launch paths in a mutex-guarded queue: keep_initial_file appends at the back and
 * get_initial_file removes from the front, so paths come out in arrival order.
 */
#include "commands/initial_file_state.h"

#include <utility>

namespace nerith::commands {

void keep_initial_file(InitialFileState& state, std::string path) {
  std::lock_guard lock(state.mutex);
  state.paths.push_back(std::move(path));
}

std::optional<std::string> get_initial_file(InitialFileState& state) {
  std::lock_guard lock(state.mutex);
  if (state.paths.empty()) return std::nullopt;
  std::string oldest = std::move(state.paths.front());
  state.paths.pop_front();
  return oldest;
}

}  // namespace nerith::commands
