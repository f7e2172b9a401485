// The file-change watcher on ReadDirectoryChangesW. Each watcher owns a completion port and the
// thread that waits on it; every watched folder has one read outstanding on the port at a time.
// A file is watched through its folder, so that an editor's atomic save (a new file renamed onto
// the name) is seen like any other change.

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/file_watcher.h"
#include "shell/folder_watch_filter.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace fs = std::filesystem;

namespace {

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION |
                           FILE_NOTIFY_CHANGE_SECURITY;

// Completion key of the packet that asks the thread to end.
constexpr ULONG_PTR kStopKey = 0;

// NTFS compares names without regard to case, by upper-casing both.
fs::path::string_type name_key(const fs::path& name) {
  std::wstring key = name.native();
  if (!key.empty())
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), int(key.size()), key.data(),
                    int(key.size()), nullptr, nullptr, 0);
  return key;
}

// One watched folder with its outstanding read. The buffer must stay put while a read is
// outstanding, so the watch never moves once created.
struct FolderWatch {
  FolderWatch(const fs::path& folder, UniqueHandle handle)
      : filter(folder, name_key), directory(std::move(handle)) {}
  FolderWatchFilter filter;
  UniqueHandle directory;
  OVERLAPPED overlapped{};
  bool reading = false;
  alignas(DWORD) std::byte buffer[64 * 1024];
};

struct WatcherCore {
  UniqueHandle port;
  std::atomic<bool> stopping = false;
  WatchCallback callback;
  std::mutex mutex;  // guards folders: the thread reads them while adds may run elsewhere
  std::vector<std::unique_ptr<FolderWatch>> folders;
};

// Caller holds the core's mutex.
DWORD start_read(FolderWatch& watch) {
  watch.overlapped = OVERLAPPED{};
  watch.reading = ::ReadDirectoryChangesW(watch.directory.get(), watch.buffer, sizeof watch.buffer,
                                          FALSE, kChanges, nullptr, &watch.overlapped, nullptr);
  return watch.reading ? ERROR_SUCCESS : ::GetLastError();
}

std::optional<WatchEvent> classify(DWORD action, fs::path path) {
  switch (action) {
    case FILE_ACTION_ADDED:
      return WatchEvent{WatchEventKind::create, ModifyKind::none, {std::move(path)}};
    case FILE_ACTION_MODIFIED:
      return WatchEvent{WatchEventKind::modify, ModifyKind::any, {std::move(path)}};
    case FILE_ACTION_RENAMED_OLD_NAME:
      return WatchEvent{WatchEventKind::modify, ModifyKind::rename_from, {std::move(path)}};
    case FILE_ACTION_RENAMED_NEW_NAME:
      return WatchEvent{WatchEventKind::modify, ModifyKind::rename_to, {std::move(path)}};
    case FILE_ACTION_REMOVED:
      return WatchEvent{WatchEventKind::remove, ModifyKind::none, {std::move(path)}};
    default:
      return std::nullopt;
  }
}

// Caller holds the core's mutex.
void translate(const FolderWatch& watch, DWORD length, std::vector<WatchNotification>& out) {
  if (length == 0) {  // more changes than the buffer held: the system kept none of them
    out.emplace_back(WatchError{kWatchOverflowText, {watch.filter.folder()}});
    return;
  }
  for (DWORD at = 0; at < length;) {
    const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch.buffer + at);
    const fs::path name(std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)));
    if (auto reported = watch.filter.reported_path(name))
      if (auto event = classify(info->Action, std::move(*reported))) out.emplace_back(*event);
    if (info->NextEntryOffset == 0) break;
    at += info->NextEntryOffset;
  }
}

// Cancels the outstanding reads and waits until the system is done with their buffers.
void cancel_reads(WatcherCore& core) {
  std::lock_guard lock(core.mutex);
  size_t outstanding = 0;
  for (auto& watch : core.folders) {
    if (!watch->reading) continue;
    ::CancelIoEx(watch->directory.get(), &watch->overlapped);
    ++outstanding;
  }
  while (outstanding > 0) {
    DWORD length = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* overlapped = nullptr;
    if (!::GetQueuedCompletionStatus(core.port.get(), &length, &key, &overlapped, 5000) &&
        !overlapped) {
      // A read the system never finished: its buffer may still be written, so it is not freed.
      for (auto& watch : core.folders)
        if (watch->reading) (void)watch.release();
      return;
    }
    if (key == kStopKey) continue;
    reinterpret_cast<FolderWatch*>(key)->reading = false;
    --outstanding;
  }
}

void run_watcher(WatcherCore& core) {
  std::vector<WatchNotification> pending;
  while (!core.stopping) {
    DWORD length = 0;
    ULONG_PTR key = kStopKey;
    OVERLAPPED* overlapped = nullptr;
    const BOOL done =
        ::GetQueuedCompletionStatus(core.port.get(), &length, &key, &overlapped, INFINITE);
    if (key == kStopKey || core.stopping) break;
    if (!overlapped) {  // the port itself failed
      core.callback(WatchError{os_error_text(int(::GetLastError())), {}});
      break;
    }
    pending.clear();
    {
      std::lock_guard lock(core.mutex);
      auto& watch = *reinterpret_cast<FolderWatch*>(key);
      watch.reading = false;
      const DWORD failure = done ? ERROR_SUCCESS : ::GetLastError();
      if (failure == ERROR_SUCCESS) translate(watch, length, pending);
      // A folder that was deleted or made inaccessible ends its watch, as the system ends it.
      if (failure == ERROR_SUCCESS || failure == ERROR_NOTIFY_ENUM_DIR) {
        if (failure == ERROR_NOTIFY_ENUM_DIR)
          pending.emplace_back(WatchError{kWatchOverflowText, {watch.filter.folder()}});
        start_read(watch);
      }
    }
    for (const auto& notification : pending) {
      if (core.stopping) break;
      core.callback(notification);
    }
  }
  cancel_reads(core);
}

WatchError error_about(std::string message, const fs::path& path) {
  return WatchError{std::move(message), {path}};
}

// Adds `folder` to the watch set: whole, or only for the entry `name` reported as `reported`.
std::optional<WatchError> add_folder_watch(WatcherCore& core, const fs::path& folder,
                                           const fs::path* name, const fs::path& reported) {
  std::lock_guard lock(core.mutex);
  const auto key = name_key(folder.lexically_normal());
  for (auto& watch : core.folders) {
    if (name_key(watch->filter.folder().lexically_normal()) != key || !watch->reading) continue;
    if (name)
      watch->filter.add_entry(*name, reported);
    else
      watch->filter.add_whole_folder();
    return std::nullopt;
  }
  // Sharing delete and rename, so that the watch never stands in the way of the user's files.
  UniqueHandle directory(::CreateFileW(
      folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
  if (!directory) return error_about(os_error_text(int(::GetLastError())), reported);
  auto watch = std::make_unique<FolderWatch>(folder, std::move(directory));
  if (!::CreateIoCompletionPort(watch->directory.get(), core.port.get(),
                                reinterpret_cast<ULONG_PTR>(watch.get()), 0))
    return error_about(os_error_text(int(::GetLastError())), reported);
  if (name)
    watch->filter.add_entry(*name, reported);
  else
    watch->filter.add_whole_folder();
  if (DWORD error = start_read(*watch); error != ERROR_SUCCESS)
    return error_about(os_error_text(int(error)), reported);
  core.folders.push_back(std::move(watch));
  return std::nullopt;
}

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY || error == ERROR_BAD_NETPATH;
}

}  // namespace

// The caller's handle; the thread holds its own share of the core and releases it as it ends.
class FileWatcher {
 public:
  std::shared_ptr<WatcherCore> core;
};

void FileWatcherDeleter::operator()(FileWatcher* watcher) const {
  std::unique_ptr<FileWatcher> owned(watcher);
  owned->core->stopping = true;
  ::PostQueuedCompletionStatus(owned->core->port.get(), 0, kStopKey, nullptr);
}

std::variant<FileWatcherHandle, WatchError> create_file_watcher(WatchCallback callback) {
  auto core = std::make_shared<WatcherCore>();
  core->callback = std::move(callback);
  core->port.reset(::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!core->port) return WatchError{os_error_text(int(::GetLastError())), {}};
  try {
    std::thread([core] { run_watcher(*core); }).detach();
  } catch (const std::system_error& e) {
    return WatchError{e.what(), {}};  // the code is the C library's, not a Windows one
  }
  return FileWatcherHandle(std::make_unique<FileWatcher>(FileWatcher{std::move(core)}).release());
}

std::optional<WatchError> watch_path_nonrecursive(FileWatcher& watcher, const fs::path& path) {
  std::error_code cwd_error;
  const fs::path absolute = path.is_absolute() ? path : fs::current_path(cwd_error) / path;
  if (cwd_error) return error_about(os_error_text(cwd_error.value()), path);

  const DWORD attributes = ::GetFileAttributesW(absolute.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (is_missing(error)) return error_about(kWatchPathNotFoundText, absolute);
    return error_about(os_error_text(int(error)), absolute);
  }
  WatcherCore& core = *watcher.core;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return add_folder_watch(core, absolute, nullptr, absolute);
  const fs::path name = absolute.filename();
  return add_folder_watch(core, absolute.parent_path(), &name, absolute);
}

void drop_file_watcher(FileWatcherHandle watcher) { watcher.reset(); }

}  // namespace nerith::shell
