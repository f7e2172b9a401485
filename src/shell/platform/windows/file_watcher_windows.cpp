// Stub until the Win32 back end lands: no watcher can be created.
#include "shell/file_watcher.h"

namespace nerith::shell {

class FileWatcher {};

void FileWatcherDeleter::operator()(FileWatcher* watcher) const { delete watcher; }

std::variant<FileWatcherHandle, WatchError> create_file_watcher(WatchCallback) {
  return WatchError{"file watching is not built for Windows yet", {}};
}

std::optional<WatchError> watch_path_nonrecursive(FileWatcher&, const std::filesystem::path& path) {
  return WatchError{"file watching is not built for Windows yet", {path}};
}

void drop_file_watcher(FileWatcherHandle watcher) { watcher.reset(); }

}  // namespace nerith::shell
