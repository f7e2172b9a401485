#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace nerith::commands {

// The launch file and the files later launches handed over, oldest first, until the page takes
// them. Every one is kept: launches that come while the reader still starts must not replace
// each other (or the launch file) before the page can ask.
struct InitialFileState {
  std::mutex mutex;
  std::deque<std::string> paths;
};

void keep_initial_file(InitialFileState& state, std::string path);

// The oldest path not yet taken, or nothing; the page asks until nothing is left.
std::optional<std::string> get_initial_file(InitialFileState& state);

}  // namespace nerith::commands
