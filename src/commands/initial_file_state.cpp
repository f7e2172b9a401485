#include "commands/initial_file_state.h"

#include <utility>

namespace nerith::commands {

std::optional<std::string> get_initial_file(InitialFileState& state) {
  std::lock_guard lock(state.mutex);
  return std::exchange(state.path, std::nullopt);
}

}  // namespace nerith::commands
