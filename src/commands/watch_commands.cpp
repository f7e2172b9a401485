#include "commands/watch_commands.h"

namespace nerith::commands {

Status watch_file(const std::string&, shell::App&, WatcherState&) {
  return make_error("watch_file is not available yet");
}

Status unwatch_file(WatcherState& state) {
  std::lock_guard lock(state.mutex);
  state.watcher.reset();
  return {};
}

}  // namespace nerith::commands
