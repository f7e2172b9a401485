#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace nerith::commands {

// The launch file, or the last file handed over by a later launch, until the page takes it.
struct InitialFileState {
  std::mutex mutex;
  std::optional<std::string> path;
};

std::optional<std::string> get_initial_file(InitialFileState& state);

}  // namespace nerith::commands
