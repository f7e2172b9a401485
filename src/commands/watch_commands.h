#pragma once
// Following the shown file on disk.

#include <memory>
#include <mutex>
#include <string>

#include "shell/app.h"
#include "shell/result.h"

namespace nerith::commands {

struct WatcherState {
  std::mutex mutex;
  std::shared_ptr<void> watcher;  // the live watcher, if any
};

Status watch_file(const std::string& path, shell::App& app, WatcherState& state);
Status unwatch_file(WatcherState& state);

}  // namespace nerith::commands
