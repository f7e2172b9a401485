#pragma once
// The file-change watcher: reacts to the system's change notifications (no polling) and calls
// its callback on a thread of its own, one thread per live watcher.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nerith::shell {

enum class WatchEventKind { any, access, create, modify, remove, other };

// What a modification changed; rename_from / rename_to are renames away from and onto a name;
// any where the system does not tell content from attributes.
enum class ModifyKind { none, any, data, metadata, rename_from, rename_to };

struct WatchEvent {
  WatchEventKind kind = WatchEventKind::any;
  ModifyKind modify = ModifyKind::none;
  std::vector<std::filesystem::path> paths;
};

struct WatchError {
  std::string message;
  std::vector<std::filesystem::path> paths;
};

using WatchNotification = std::variant<WatchEvent, WatchError>;
using WatchCallback = std::function<void(const WatchNotification&)>;

class FileWatcher;
struct FileWatcherDeleter {
  void operator()(FileWatcher* watcher) const;
};
// Releasing the handle stops the watcher as drop_file_watcher does.
using FileWatcherHandle = std::unique_ptr<FileWatcher, FileWatcherDeleter>;

inline constexpr const char* kWatchPathNotFoundText =
    "Input watch path is neither a file nor a directory.";
inline constexpr const char* kWatchOverflowText =
    "the system dropped change notifications (queue overflow)";

// Starts the watcher's thread. The callback runs there and must not block for long.
std::variant<FileWatcherHandle, WatchError> create_file_watcher(WatchCallback callback);

// Watches one existing file or folder, without recursion; a relative path is taken relative to
// the current folder. Returns once the watch is in place, or the reason it was refused. For a
// file the callback receives the notifications for exactly that path, through renames onto and
// away from it and its re-creation.
std::optional<WatchError> watch_path_nonrecursive(FileWatcher& watcher,
                                                  const std::filesystem::path& path);

// Asks the watcher's thread to end and returns without waiting for it; the thread releases the
// watcher's descriptors as it ends. A notification already being handled may still arrive.
void drop_file_watcher(FileWatcherHandle watcher);

// The message, then " about " and the paths as ["a", "b"] with backslashes doubled, when the
// error names any.
std::string watcher_error_text(const WatchError& error);

}  // namespace nerith::shell
