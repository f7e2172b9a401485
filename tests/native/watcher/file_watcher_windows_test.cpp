// The watcher against the real ReadDirectoryChangesW: what editors do to a file (write it,
// replace it through a rename, rename it away and back, delete and re-create it) reaches the
// callback under the path the caller gave.

// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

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

// True when `expected` appears in `seen` in this order, other reports allowed in between: the
// system may report one change more than once (a write touches content and times).
bool in_order(const std::vector<Seen>& seen, const std::vector<Seen>& expected) {
  auto at = seen.begin();
  for (const auto& wanted : expected) {
    at = std::find(at, seen.end(), wanted);
    if (at == seen.end()) return false;
    ++at;
  }
  return true;
}

class WindowsFileWatcherTest : public nerith::testing::WatcherTest {
 protected:
  // Everything reported until `wanted`, which must come before the deadline.
  std::vector<Seen> until(const Seen& wanted) {
    auto seen = recorder.until(wanted);
    EXPECT_NE(std::find(seen.begin(), seen.end(), wanted), seen.end())
        << "never reported: " << ::testing::PrintToString(wanted) << " in "
        << ::testing::PrintToString(seen);
    return seen;
  }
};

TEST_F(WindowsFileWatcherTest, WriteIsAModificationOfTheGivenPath) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(file, "two");
  auto seen = until(modified(ModifyKind::any, file));
  ASSERT_FALSE(seen.empty());
  for (const auto& event : seen) EXPECT_EQ(event, modified(ModifyKind::any, file));
}

TEST_F(WindowsFileWatcherTest, AtomicSavesAreRenamesOntoTheName) {
  write_bytes(file, "one");
  watch(file);
  // An editor's save: a new file moved over the old one.
  write_bytes(dir / "notes.md.tmp", "two");
  ASSERT_TRUE(
      ::MoveFileExW((dir / "notes.md.tmp").c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
  until(modified(ModifyKind::rename_to, file));
  // The same through ReplaceFileW, which keeps the old file's attributes; then a plain write
  // shows that the watch still follows the name.
  write_bytes(dir / "notes.md.new", "three");
  ASSERT_TRUE(
      ::ReplaceFileW(file.c_str(), (dir / "notes.md.new").c_str(), nullptr, 0, nullptr, nullptr));
  write_bytes(file, "four");
  auto seen = until(modified(ModifyKind::any, file));
  EXPECT_TRUE(
      in_order(seen, {modified(ModifyKind::rename_to, file), modified(ModifyKind::any, file)}))
      << ::testing::PrintToString(seen);
  for (const auto& event : seen) EXPECT_EQ(event.path, file);
}

TEST_F(WindowsFileWatcherTest, RenameAwayAndBackDeletionAndRecreation) {
  write_bytes(file, "one");
  watch(file);
  fs::rename(file, dir / "moved.md");
  fs::rename(dir / "moved.md", file);
  fs::remove(file);
  write_bytes(file, "");
  auto seen = until(created(file));
  EXPECT_TRUE(in_order(seen, {modified(ModifyKind::rename_from, file),
                              modified(ModifyKind::rename_to, file), removed(file), created(file)}))
      << ::testing::PrintToString(seen);
}

TEST_F(WindowsFileWatcherTest, OtherEntriesOfTheFolderAreNotReported) {
  write_bytes(file, "one");
  watch(file);
  write_bytes(dir / "other.md", "x");
  fs::remove(dir / "other.md");
  write_bytes(file, "two");
  for (const auto& event : until(modified(ModifyKind::any, file))) EXPECT_EQ(event.path, file);
}

TEST_F(WindowsFileWatcherTest, NamesMatchWithoutRegardToCase) {
  // The file system finds notes.md under either spelling, and so must the watch: it reports
  // the spelling the caller gave, not the one on disk.
  write_bytes(file, "one");
  const fs::path spelled = dir / "NOTES.MD";
  watch(spelled);
  write_bytes(file, "two");
  for (const auto& event : until(modified(ModifyKind::any, spelled)))
    EXPECT_EQ(event.path, spelled);
}

TEST_F(WindowsFileWatcherTest, FolderIsWatchedWithoutRecursion) {
  fs::create_directory(dir / "sub");
  watch(dir.path());
  write_bytes(dir / "sub" / "deep.md", "not reported");
  write_bytes(dir / "top.md", "");
  for (const auto& event : until(created(dir / "top.md")))
    EXPECT_NE(event.path, dir / "sub" / "deep.md");
}

}  // namespace
}  // namespace nerith::shell
