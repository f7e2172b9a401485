#include "commands/watch_commands.h"

#include "shell/path_utf8.h"

namespace nerith::commands {

void on_watch_event(const shell::WatchNotification& notification, const WatchContext& context) {
  const auto* event = std::get_if<shell::WatchEvent>(&notification);
  if (!event) return;  // watcher errors reach nobody
  // A removal counts too: the page's read then fails and it tells the reader the file is gone.
  if (event->kind != shell::WatchEventKind::create &&
      event->kind != shell::WatchEventKind::modify && event->kind != shell::WatchEventKind::remove)
    return;
  shell::emit_to_all_webviews(context.app, "file-changed", Json(context.path));
}

Status watch_file(const std::string& path, shell::App& app, WatcherState& state) {
  // Held throughout, so that concurrent calls replace the watcher one after the other.
  std::lock_guard lock(state.mutex);
  if (state.watcher) shell::drop_file_watcher(std::move(state.watcher));

  auto created = shell::create_file_watcher(
      [context = WatchContext{app, path}](const shell::WatchNotification& notification) {
        on_watch_event(notification, context);
      });
  if (const auto* error = std::get_if<shell::WatchError>(&created))
    return make_error(shell::watcher_error_text(*error));
  auto watcher = std::get<shell::FileWatcherHandle>(std::move(created));

  if (auto refused = shell::watch_path_nonrecursive(*watcher, shell::path_from_utf8(path))) {
    shell::drop_file_watcher(std::move(watcher));
    return make_error(shell::watcher_error_text(*refused));
  }
  state.watcher = std::move(watcher);
  return {};
}

Status unwatch_file(WatcherState& state) {
  std::lock_guard lock(state.mutex);
  if (state.watcher) shell::drop_file_watcher(std::move(state.watcher));
  return {};
}

}  // namespace nerith::commands
