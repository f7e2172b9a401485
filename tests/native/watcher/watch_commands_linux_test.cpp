#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "commands/document_commands.h"
#include "commands/watch_commands.h"
#include "support/test_app.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using nerith::testing::pump_until;
using nerith::testing::RecordingWindow;
using nerith::testing::TempDir;
using Delivered = std::pair<std::string, std::string>;  // event name, payload JSON

// Runs whatever the main context already has to do, without waiting.
void drain_main() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void write_bytes(const fs::path& path, const std::string& text) {
  ASSERT_TRUE(write_file(path.native(), text).ok()) << path;
}

size_t count_entries(const char* folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

void touch(const fs::path& path) { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); }

void create_empty(const fs::path& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
}

class WatchCommandsTest : public ::testing::Test {
 protected:
  WatchCommandsTest() { app.add_window(window); }
  ~WatchCommandsTest() override {
    (void)unwatch_file(state);
    drain_main();
  }

  static Delivered changed(const std::string& path) { return {"file-changed", Json(path).dump()}; }
  size_t count(const std::string& path) const {
    const auto events = window->events();
    return static_cast<size_t>(std::count(events.begin(), events.end(), changed(path)));
  }
  bool wait_for(const std::string& path) {
    return pump_until([&] { return count(path) >= 1; });
  }
  // Changes `quiet`, then the watched `heard`, and expects an event for `heard` only. A stopped
  // watcher sends nothing once drop_file_watcher has returned, so a late event for `quiet`
  // would be a fault, not a race.
  void expect_only_heard(const std::string& quiet, const std::string& heard) {
    touch(quiet);
    touch(heard);
    ASSERT_TRUE(wait_for(heard));
    drain_main();
    EXPECT_EQ(count(quiet), 0u);
  }
  // Waits until the process runs `threads` threads (and holds `fds` descriptors), for at most
  // twenty seconds. With `at_most`, fewer will do: a watcher of an earlier test may still have
  // been ending when the counts were taken.
  static bool wait_for_threads(size_t threads, std::optional<size_t> fds = std::nullopt,
                               bool at_most = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto fits = [&](size_t now, size_t wanted) { return at_most ? now <= wanted : now == wanted; };
    auto settled = [&] {
      return fits(count_entries("/proc/self/task"), threads) &&
             (!fds || fits(count_entries("/proc/self/fd"), *fds));
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return settled();
  }

  TempDir dir;
  std::string file = (dir / "notes.md").native();
  std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();
  shell::App app{AppContext{}, shell::app_builder_new()};
  WatcherState state;
};

TEST_F(WatchCommandsTest, WriteSendsThePathAsThePagePassedIt) {
  write_bytes(file, "one");
  const std::string as_passed = dir.path().native() + "//./notes.md";
  ASSERT_TRUE(watch_file(as_passed, app, state).ok());
  write_bytes(file, "two");
  EXPECT_TRUE(wait_for(as_passed));
  for (const auto& event : window->events()) EXPECT_EQ(event, changed(as_passed));
}

TEST_F(WatchCommandsTest, AtomicSaveByRenameOntoTheNameSendsAnEvent) {
  write_bytes(file, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  write_bytes(dir / "notes.md~", "two");
  fs::rename(dir / "notes.md~", file);
  EXPECT_TRUE(wait_for(file));
}

TEST_F(WatchCommandsTest, RenameAwaySendsAnEvent) {
  write_bytes(file, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  fs::rename(file, dir / "elsewhere.md");
  EXPECT_TRUE(wait_for(file));
}

TEST_F(WatchCommandsTest, DeletionSendsAnEventAndRecreationAnother) {
  write_bytes(file, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  // The page reads after each: after the deletion its read fails and it says the file is gone,
  // after the recreation it finds the file back.
  fs::remove(file);
  ASSERT_TRUE(wait_for(file));
  drain_main();
  const size_t after_removal = count(file);
  create_empty(file);
  EXPECT_TRUE(pump_until([&] { return count(file) > after_removal; }));
}

TEST_F(WatchCommandsTest, SecondWatchEndsTheFirstFilesEvents) {
  const std::string other = (dir / "other.md").native();
  write_bytes(file, "one");
  write_bytes(other, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  ASSERT_TRUE(watch_file(other, app, state).ok());
  expect_only_heard(file, other);
}

TEST_F(WatchCommandsTest, MissingPathFailsAndLeavesNoWatcher) {
  write_bytes(file, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  const std::string missing = (dir / "missing.md").native();
  auto refused = watch_file(missing, app, state);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "Input watch path is neither a file nor a directory. about [\"" + missing + "\"]");
  EXPECT_EQ(state.watcher, nullptr);

  // The page showed notes.md before; it hears nothing more about it.
  const std::string sentinel = (dir / "sentinel.md").native();
  write_bytes(sentinel, "");
  ASSERT_TRUE(watch_file(sentinel, app, state).ok());
  expect_only_heard(file, sentinel);
}

TEST_F(WatchCommandsTest, UnwatchWithNoWatcherSucceeds) {
  EXPECT_TRUE(unwatch_file(state).ok());
  EXPECT_EQ(state.watcher, nullptr);
}

TEST_F(WatchCommandsTest, UnwatchEndsTheEvents) {
  const std::string other = (dir / "other.md").native();
  write_bytes(file, "one");
  write_bytes(other, "one");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  ASSERT_TRUE(unwatch_file(state).ok());
  EXPECT_EQ(state.watcher, nullptr);
  ASSERT_TRUE(watch_file(other, app, state).ok());
  expect_only_heard(file, other);
}

TEST_F(WatchCommandsTest, ManyCyclesLeaveNoDescriptorOrThreadBehind) {
  write_bytes(file, "one");
  const size_t fds = count_entries("/proc/self/fd");
  const size_t threads = count_entries("/proc/self/task");
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(watch_file(file, app, state).ok());
    ASSERT_TRUE(unwatch_file(state).ok());
  }
  EXPECT_TRUE(wait_for_threads(threads, fds, /*at_most=*/true));
  EXPECT_LE(count_entries("/proc/self/task"), threads);
  EXPECT_LE(count_entries("/proc/self/fd"), fds);
}

TEST_F(WatchCommandsTest, WatchingTheSamePathTwiceLeavesOneWatcher) {
  write_bytes(file, "one");
  const size_t threads = count_entries("/proc/self/task");
  ASSERT_TRUE(watch_file(file, app, state).ok());
  ASSERT_TRUE(watch_file(file, app, state).ok());
  // A watcher thread starts within watch_file, so a first watcher left running is a thread more
  // at once. The counts are upper bounds: a watcher of the test before may still have been ending
  // when the first count was taken.
  EXPECT_TRUE(wait_for_threads(threads + 1, std::nullopt, /*at_most=*/true));
  ASSERT_TRUE(unwatch_file(state).ok());
  EXPECT_TRUE(wait_for_threads(threads, std::nullopt, /*at_most=*/true));
}

struct KindRow {
  const char* name;
  shell::WatchNotification notification;
  bool sends;
};

class OnWatchEventTest : public WatchCommandsTest, public ::testing::WithParamInterface<KindRow> {};

TEST_P(OnWatchEventTest, SendsOnlyForCreationModificationAndRemoval) {
  on_watch_event(GetParam().notification, WatchContext{app, "C:\\Docs\\Notes.md"});
  // The event's own paths are never looked at.
  drain_main();
  const std::vector<Delivered> expected =
      GetParam().sends ? std::vector<Delivered>{changed("C:\\Docs\\Notes.md")}
                       : std::vector<Delivered>{};
  EXPECT_EQ(window->events(), expected);
}

shell::WatchEvent event_of(shell::WatchEventKind kind, shell::ModifyKind modify) {
  return shell::WatchEvent{kind, modify, {"/elsewhere/other.md"}};
}

using K = shell::WatchEventKind;
using M = shell::ModifyKind;
INSTANTIATE_TEST_SUITE_P(
    Kinds, OnWatchEventTest,
    ::testing::Values(KindRow{"Create", event_of(K::create, M::none), true},
                      KindRow{"ModifyData", event_of(K::modify, M::data), true},
                      KindRow{"ModifyMetadata", event_of(K::modify, M::metadata), true},
                      KindRow{"RenameFrom", event_of(K::modify, M::rename_from), true},
                      KindRow{"RenameTo", event_of(K::modify, M::rename_to), true},
                      KindRow{"ModifyAny", event_of(K::modify, M::none), true},
                      KindRow{"Remove", event_of(K::remove, M::none), true},
                      KindRow{"Access", event_of(K::access, M::none), false},
                      KindRow{"Any", event_of(K::any, M::none), false},
                      KindRow{"Other", event_of(K::other, M::none), false},
                      KindRow{"Error", shell::WatchError{"overflow", {"/a"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith::commands
