// The file-change watcher on inotify. Each watcher owns an inotify descriptor, an eventfd that
// asks its thread to end, and that thread. A file is watched through its folder: an inotify
// watch on the file itself would stay on the old inode after an editor's atomic save (write a
// temporary file, rename it onto the name) and miss every later change.

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "shell/file_watcher.h"
#include "shell/folder_watch_filter.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFolderMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                 IN_EXCL_UNLINK;

struct WatcherCore {
  int inotify_fd = -1;
  int stop_fd = -1;
  std::atomic<bool> stopping = false;
  WatchCallback callback;
  std::mutex mutex;  // guards watches; the thread reads it while adds may run elsewhere
  std::unordered_map<int, FolderWatchFilter> watches;  // by inotify watch, always on a folder

  ~WatcherCore() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }
};

// How the system's notifications sort into kinds; the first bit found in a mask decides.
struct KindOfBit {
  uint32_t bit;
  WatchEventKind kind;
  ModifyKind modify;
};

// For an entry of a watched folder.
constexpr KindOfBit kEntryKinds[] = {
    {IN_CREATE, WatchEventKind::create, ModifyKind::none},
    {IN_MODIFY, WatchEventKind::modify, ModifyKind::data},
    {IN_ATTRIB, WatchEventKind::modify, ModifyKind::metadata},
    {IN_MOVED_FROM, WatchEventKind::modify, ModifyKind::rename_from},
    {IN_MOVED_TO, WatchEventKind::modify, ModifyKind::rename_to},
    {IN_DELETE, WatchEventKind::remove, ModifyKind::none},
};

// For a watched folder itself.
constexpr KindOfBit kFolderKinds[] = {
    {IN_ATTRIB, WatchEventKind::modify, ModifyKind::metadata},
    {IN_MOVE_SELF, WatchEventKind::modify, ModifyKind::rename_from},
    {IN_DELETE_SELF, WatchEventKind::remove, ModifyKind::none},
};

template <size_t N>
std::optional<WatchEvent> classify(uint32_t mask, const KindOfBit (&kinds)[N], fs::path path) {
  for (const auto& entry : kinds) {
    if (mask & entry.bit) return WatchEvent{entry.kind, entry.modify, {std::move(path)}};
  }
  return std::nullopt;
}

// Caller holds core.mutex.
void translate(WatcherCore& core, const inotify_event& raw, std::vector<WatchNotification>& out) {
  if (raw.mask & IN_Q_OVERFLOW) {
    out.emplace_back(WatchError{kWatchOverflowText, {}});
    return;
  }
  auto found = core.watches.find(raw.wd);
  if (found == core.watches.end()) return;
  if (raw.mask & IN_IGNORED) {  // the folder is gone, and so is its watch
    core.watches.erase(found);
    return;
  }
  const FolderWatchFilter& watch = found->second;
  std::optional<WatchEvent> event;
  if (raw.len > 0) {
    if (auto reported = watch.reported_path(raw.name))
      event = classify(raw.mask, kEntryKinds, std::move(*reported));
  } else if (watch.whole_folder()) {
    event = classify(raw.mask, kFolderKinds, watch.folder());
  }
  if (event) out.emplace_back(std::move(*event));
}

void run_watcher(WatcherCore& core) {
  pthread_setname_np(pthread_self(), "file-watcher");
  alignas(inotify_event) char buffer[16 * 1024];
  pollfd fds[2] = {{core.inotify_fd, POLLIN, 0}, {core.stop_fd, POLLIN, 0}};
  std::vector<WatchNotification> pending;
  while (!core.stopping) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) return;
    const ssize_t length = ::read(core.inotify_fd, buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (!core.stopping) core.callback(WatchError{os_error_text(errno), {}});
      return;
    }
    pending.clear();
    {
      std::lock_guard lock(core.mutex);
      for (ssize_t at = 0; at < length;) {
        const auto* raw = reinterpret_cast<const inotify_event*>(buffer + at);
        translate(core, *raw, pending);
        at += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
      }
    }
    for (const auto& notification : pending) {
      if (core.stopping) return;
      core.callback(notification);
    }
  }
}

WatchError error_about(std::string message, const fs::path& path) {
  return WatchError{std::move(message), {path}};
}

WatchError stat_error(int code, const fs::path& path) {
  if (code == ENOENT || code == ENOTDIR) return error_about(kWatchPathNotFoundText, path);
  return error_about(os_error_text(code), path);
}

// Adds `folder` to the watch set: whole, or only for the entry `name` reported as `reported`.
std::optional<WatchError> add_folder_watch(WatcherCore& core, const fs::path& folder,
                                           const std::string* name, const fs::path& reported) {
  std::lock_guard lock(core.mutex);
  const int wd = ::inotify_add_watch(core.inotify_fd, folder.c_str(), kFolderMask);
  if (wd < 0) {
    if (errno == ENOSPC) return error_about("OS file watch limit reached.", reported);
    return stat_error(errno, reported);
  }
  // Names here are compared byte for byte, as the file system does.
  FolderWatchFilter& watch =
      core.watches.try_emplace(wd, folder, [](const fs::path& n) { return n.native(); })
          .first->second;
  if (name)
    watch.add_entry(*name, reported);
  else
    watch.add_whole_folder();
  return std::nullopt;
}

}  // namespace

class FileWatcher {
 public:
  explicit FileWatcher(std::shared_ptr<WatcherCore> core) : core_(std::move(core)) {}
  WatcherCore& core() { return *core_; }

 private:
  std::shared_ptr<WatcherCore> core_;
};

void FileWatcherDeleter::operator()(FileWatcher* watcher) const {
  WatcherCore& core = watcher->core();
  core.stopping = true;
  const uint64_t one = 1;
  // An eventfd write only fails when the counter would overflow, which one stop cannot cause.
  [[maybe_unused]] ssize_t written = ::write(core.stop_fd, &one, sizeof one);
  delete watcher;  // the thread holds its own share of the core and releases it as it ends
}

std::variant<FileWatcherHandle, WatchError> create_file_watcher(WatchCallback callback) {
  auto core = std::make_shared<WatcherCore>();
  core->callback = std::move(callback);
  core->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (core->inotify_fd < 0) return WatchError{os_error_text(errno), {}};
  core->stop_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (core->stop_fd < 0) return WatchError{os_error_text(errno), {}};
  try {
    std::thread([core] { run_watcher(*core); }).detach();
  } catch (const std::system_error& e) {
    return WatchError{os_error_text(e.code().value()), {}};
  }
  return FileWatcherHandle(new FileWatcher(std::move(core)));
}

std::optional<WatchError> watch_path_nonrecursive(FileWatcher& watcher, const fs::path& path) {
  std::error_code cwd_error;
  const fs::path absolute = path.is_absolute() ? path : fs::current_path(cwd_error) / path;
  if (cwd_error) return error_about(os_error_text(cwd_error.value()), path);

  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0) return stat_error(errno, absolute);
  WatcherCore& core = watcher.core();
  if (S_ISDIR(info.st_mode)) return add_folder_watch(core, absolute, nullptr, absolute);

  const std::string name = absolute.filename();
  if (auto refused = add_folder_watch(core, absolute.parent_path(), &name, absolute))
    return refused;
  // A link's own folder sees renames of the link; changes to the file it names happen where
  // that file lives, so that folder is watched for the file's name as well.
  struct stat link {};
  if (::lstat(absolute.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code error;
    const fs::path target = fs::canonical(absolute, error);
    if (!error) {
      const std::string target_name = target.filename();
      if (auto refused = add_folder_watch(core, target.parent_path(), &target_name, absolute))
        return refused;
    }
  }
  return std::nullopt;
}

void drop_file_watcher(FileWatcherHandle watcher) { watcher.reset(); }

}  // namespace nerith::shell
