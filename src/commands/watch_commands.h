#pragma once
// Following the shown file on disk.

#include <mutex>
#include <string>

#include "shell/app.h"
#include "shell/file_watcher.h"
#include "shell/result.h"

namespace nerith::commands {

struct WatcherState {
  std::mutex mutex;
  shell::FileWatcherHandle watcher;  // the live watcher, if any
};

// What the watcher's callback needs; owned by the watcher and released with it.
struct WatchContext {
  shell::App& app;
  std::string path;  // as the page passed it
};

Status watch_file(const std::string& path, shell::App& app, WatcherState& state);
Status unwatch_file(WatcherState& state);

// The watcher's callback: sends "file-changed" for every creation or modification of the watched
// path, renames onto and away from it included.
void on_watch_event(const shell::WatchNotification& notification, const WatchContext& context);

}  // namespace nerith::commands
