#pragma once
// What a file watcher reported, collected in order on the watcher's thread, and the waits on it;
// a fixture with a live watcher and a private folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "shell/file_watcher.h"
#include "support/temp_dir.h"

namespace nerith::testing {

namespace fs = std::filesystem;
using shell::ModifyKind;
using shell::WatchCallback;
using shell::WatchEvent;
using shell::WatchEventKind;
using shell::WatchNotification;

struct Seen {
  WatchEventKind kind;
  ModifyKind modify;
  fs::path path;
  bool operator==(const Seen&) const = default;
};

inline void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{kind " << static_cast<int>(seen.kind) << ", modify " << static_cast<int>(seen.modify)
       << ", " << seen.path << "}";
}

inline Seen created(fs::path path) {
  return {WatchEventKind::create, ModifyKind::none, std::move(path)};
}
inline Seen modified(ModifyKind how, fs::path path) {
  return {WatchEventKind::modify, how, std::move(path)};
}
inline Seen removed(fs::path path) {
  return {WatchEventKind::remove, ModifyKind::none, std::move(path)};
}

// Collects what a watcher reports, in order, on its own thread. The callback shares the record,
// so a notification still being handled while the test ends finds it alive.
class Recorder {
 public:
  WatchCallback callback() {
    return [record = record_](const WatchNotification& notification) {
      std::lock_guard lock(record->mutex);
      if (const auto* event = std::get_if<WatchEvent>(&notification)) {
        for (const auto& path : event->paths)
          record->seen.push_back({event->kind, event->modify, path});
      }
      record->changed.notify_all();
    };
  }

  // Waits until `wanted` has been reported, then returns everything reported so far. The
  // watcher reports in the order of the system's notifications, so anything an earlier step
  // caused is in the list too.
  std::vector<Seen> until(const Seen& wanted) {
    return until_any([&](const Seen& seen) { return seen == wanted; });
  }

  // The same for the first report of any kind about `path`.
  std::vector<Seen> until_reported(const fs::path& path) {
    return until_any([&](const Seen& seen) { return seen.path == path; });
  }

 private:
  template <class Wanted>
  std::vector<Seen> until_any(Wanted wanted) {
    std::unique_lock lock(record_->mutex);
    record_->changed.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::find_if(record_->seen.begin(), record_->seen.end(), wanted) !=
             record_->seen.end();
    });
    return record_->seen;
  }

  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

class WatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created_watcher = shell::create_file_watcher(recorder.callback());
    ASSERT_TRUE(std::holds_alternative<shell::FileWatcherHandle>(created_watcher));
    watcher = std::get<shell::FileWatcherHandle>(std::move(created_watcher));
  }
  void watch(const fs::path& path) {
    auto refused = shell::watch_path_nonrecursive(*watcher, path);
    ASSERT_FALSE(refused.has_value()) << shell::watcher_error_text(*refused);
  }
  void TearDown() override { shell::drop_file_watcher(std::move(watcher)); }

  TempDir dir;
  fs::path file = dir / "notes.md";
  Recorder recorder;
  shell::FileWatcherHandle watcher;
};

}  // namespace nerith::testing
