/*
 * Drives the shared watcher fixture through real Linux file operations and checks the exact run of
 * reports that reach the recorder. Each test makes the file, starts the watch, acts on the folder,
 * then ends with a change it waits for. The recorder hands back everything reported up to that
 * change, so comparing the whole list also shows that nothing unwanted came earlier. A wait gives
 * up after ten seconds and returns what came, so a missing report shows up as a mismatch.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/file_watcher.h"
#include "support/watch_recorder.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::created;
using nerith::testing::modified;
using nerith::testing::Recorder;
using nerith::testing::removed;
using nerith::testing::Seen;
using nerith::testing::write_bytes;
using namespace std::chrono_literals;

using FileWatcherTest = nerith::testing::WatcherTest;

// Null times set both the access and modification time to now, a change of attributes only, which
// each test uses as its closing marker.
void set_times(const fs::path& path) {
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
}

TEST_F(FileWatcherTest, ContentAndAttributeChangesAreModifications) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(file, "two");
  set_times(file);
  // Rewriting truncates and then writes, which may come as more than one data report, so only the
  // first report and the paths are checked.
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

TEST_F(FileWatcherTest, RenameAwayDeletionAndRecreation) {
  write_bytes(file, "one");
  watch(file);
  fs::rename(file, dir / "moved.md");
  fs::rename(dir / "moved.md", file);
  fs::remove(file);
  // Opened and closed without writing, so creating the file is the only change made here.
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
  fs::remove(dir / "other.md");
  set_times(file);
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::metadata, file)}));
}

TEST_F(FileWatcherTest, FolderIsWatchedWithoutRecursion) {
  fs::create_directory(dir / "sub");
  watch(dir.path());
  write_bytes(dir / "sub" / "deep.md", "not reported");
  int fd = ::open((dir / "top.md").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(recorder.until(created(dir / "top.md")), (std::vector<Seen>{created(dir / "top.md")}));
}

TEST_F(FileWatcherTest, LinkIsFollowedToTheFileItNames) {
  fs::create_directory(dir / "real");
  write_bytes(dir / "real" / "notes.md", "one");
  fs::create_symlink(dir / "real" / "notes.md", file);
  watch(file);
  set_times(dir / "real" / "notes.md");
  EXPECT_EQ(recorder.until(modified(ModifyKind::metadata, file)),
            (std::vector<Seen>{modified(ModifyKind::metadata, file)}));
}

}  // namespace
}  // namespace nerith::shell
