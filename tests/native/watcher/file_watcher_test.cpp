/*
 * Tests the file watcher against real file operations through a recorder and fixture of its own,
 * then its refusal of paths that do not exist and the text it gives for a watch error. The
 * recorder's callback runs on the watcher's thread and appends each reported path under a mutex.
 * The test thread waits on a condition variable for a wanted report and gets a copy of everything
 * so far. The fixture creates the watcher before each test and drops it in TearDown, which runs
 * before the private folder is removed.
 */
#include "shell/file_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "support/temp_dir.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;
using namespace std::chrono_literals;

// One entry per reported path: an event naming several paths becomes several entries, and the
// defaulted comparison matches kind, modify and path all at once.
struct Seen {
  WatchEventKind kind;
  ModifyKind modify;
  fs::path path;
  bool operator==(const Seen&) const = default;
};

// gtest finds this through argument lookup and uses it to print entries in failure messages; both
// kinds are printed as their numbers.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << "{kind " << static_cast<int>(seen.kind) << ", modify " << static_cast<int>(seen.modify)
       << ", " << seen.path << "}";
}

Seen created(fs::path path) { return {WatchEventKind::create, ModifyKind::none, std::move(path)}; }
Seen modified(ModifyKind how, fs::path path) {
  return {WatchEventKind::modify, how, std::move(path)};
}
Seen removed(fs::path path) { return {WatchEventKind::remove, ModifyKind::none, std::move(path)}; }

// Collects what a watcher reports, in order, on its own thread. The callback shares the record,
// so a notification still being handled while the test ends finds it alive.
class Recorder {
 public:
  WatchCallback callback() {
    return [record = record_](const WatchNotification& notification) {
      std::lock_guard lock(record->mutex);
      // Only events are recorded; any other notification still wakes the waiters but adds nothing
      // to the list.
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
    std::unique_lock lock(record_->mutex);
    // The predicate is checked under the lock on every wake-up. After ten seconds without the
    // wanted entry the wait ends anyway, and the copy below holds whatever arrived, so the
    // caller's comparison fails and shows it.
    record_->changed.wait_for(lock, 10s, [&] {
      return std::find(record_->seen.begin(), record_->seen.end(), wanted) != record_->seen.end();
    });
    return record_->seen;
  }

 private:
  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Seen> seen;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created_watcher = create_file_watcher(recorder.callback());
    ASSERT_TRUE(std::holds_alternative<FileWatcherHandle>(created_watcher));
    watcher = std::get<FileWatcherHandle>(std::move(created_watcher));
  }
  void watch(const fs::path& path) {
    auto refused = watch_path_nonrecursive(*watcher, path);
    ASSERT_FALSE(refused.has_value()) << watcher_error_text(*refused);
  }
  void TearDown() override { drop_file_watcher(std::move(watcher)); }

  TempDir dir;
  fs::path file = dir / "notes.md";
  Recorder recorder;
  FileWatcherHandle watcher;
};

void set_times(const fs::path& path) {
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
}

TEST_F(FileWatcherTest, ContentAndAttributeChangesAreModifications) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(file, "two");
  set_times(file);
  auto seen = recorder.until(modified(ModifyKind::metadata, file));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), modified(ModifyKind::data, file));
  for (const auto& event : seen) EXPECT_EQ(event.path, file);
}

TEST_F(FileWatcherTest, AtomicSaveIsRenameOntoTheName) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(dir / ".notes.md.tmp", "two");
  fs::rename(dir / ".notes.md.tmp", file);
  set_times(file);  // still followed after the rename replaced the file
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::rename_to, file),
                               modified(ModifyKind::metadata, file)}));
}

// Expected order: renaming away reports rename_from, renaming back reports rename_to, the removal
// reports a remove and the new file a create, all under the watched name.
TEST_F(FileWatcherTest, RenameAwayDeletionAndRecreation) {
  write_bytes(file, "one");
  watch(file);
  fs::rename(file, dir / "moved.md");
  fs::rename(dir / "moved.md", file);
  fs::remove(file);
  int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(
      recorder.until(created(file)),
      (std::vector<Seen>{modified(ModifyKind::rename_from, file),
                         modified(ModifyKind::rename_to, file), removed(file), created(file)}));
}

TEST_F(FileWatcherTest, OtherEntriesOfTheFileFolderAreNotReported) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(dir / "other.md", "x");
  // A sibling created and removed in the watched file's folder must leave only the closing
  // metadata report.
  fs::remove(dir / "other.md");
  set_times(file);
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::metadata, file)}));
}

TEST_F(FileWatcherTest, FolderIsWatchedWithoutRecursion) {
  fs::create_directory(dir / "sub");
  watch(dir.path());
  // Written inside the subfolder before top.md is made, so any report for it would come first in
  // the list.
  write_bytes(dir / "sub" / "deep.md", "not reported");
  int fd = ::open((dir / "top.md").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(recorder.until(created(dir / "top.md")), (std::vector<Seen>{created(dir / "top.md")}));
}

TEST_F(FileWatcherTest, LinkIsFollowedToTheFileItNames) {
  fs::create_directory(dir / "real");
  write_bytes(dir / "real" / "notes.md", "one");
  // The watched name is the link, and the touch goes to its target, yet the report must carry the
  // link's path.
  fs::create_symlink(dir / "real" / "notes.md", file);
  watch(file);
  set_times(dir / "real" / "notes.md");
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::metadata, file)}));
}

TEST_F(FileWatcherTest, MissingPathIsRefusedWithItsAbsoluteForm) {
  auto refused = watch_path_nonrecursive(*watcher, dir / "missing.md");
  ASSERT_TRUE(refused.has_value());
  // The error text is the message followed by the quoted absolute path, in the format the
  // parameterised cases below pin down.
  EXPECT_EQ(watcher_error_text(*refused),
            "Input watch path is neither a file nor a directory. about [\"" +
                (dir / "missing.md").native() + "\"]");

  // A file's path used as a folder does not exist either.
  write_bytes(file, "x");
  refused = watch_path_nonrecursive(*watcher, dir / "notes.md" / "inner");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, kWatchPathNotFoundText);
}

TEST_F(FileWatcherTest, RelativePathIsTakenFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  auto refused = watch_path_nonrecursive(*watcher, "missing.md");
  write_bytes(file, "one");
  auto accepted = watch_path_nonrecursive(*watcher, "notes.md");
  // The current folder is restored before any assertion runs, so a failing check cannot leave the
  // rest of the process working in the temporary folder that is about to be removed.
  fs::current_path(before);

  ASSERT_TRUE(refused.has_value());
  // The refusal carries the path joined to the current folder, not the relative name that was
  // passed in.
  EXPECT_EQ(refused->paths, (std::vector<fs::path>{dir / "missing.md"}));
  EXPECT_FALSE(accepted.has_value());
  set_times(file);
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::metadata, file)}));
}

// One named case; through the lambda at the end of the instantiation, the name becomes the suffix
// of the test's name.
struct ErrorTextRow {
  const char* name;
  WatchError error;
  const char* text;
};

class WatcherErrorTextTest : public ::testing::TestWithParam<ErrorTextRow> {};

// With no paths the text is the message alone. Otherwise it is the message, then " about [", then
// each path in double quotes with every backslash written twice, joined by ", " and closed by "]".
// For example, {"gone.", {"/a", "/b"}} gives gone. about ["/a", "/b"].
TEST_P(WatcherErrorTextTest, ListsPathsAfterTheMessage) {
  EXPECT_EQ(watcher_error_text(GetParam().error), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WatcherErrorTextTest,
    ::testing::Values(ErrorTextRow{"NoPaths", {"queue overflow", {}}, "queue overflow"},
                      ErrorTextRow{"OnePath", {"gone.", {"/d/a.md"}}, "gone. about [\"/d/a.md\"]"},
                      ErrorTextRow{"BackslashesDoubled",
                                   {"gone.", {"C:\\docs\\a.md"}},
                                   "gone. about [\"C:\\\\docs\\\\a.md\"]"},
                      ErrorTextRow{
                          "TwoPaths", {"gone.", {"/a", "/b"}}, "gone. about [\"/a\", \"/b\"]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith::shell
