// What the watcher promises on every system: which paths it refuses and how it says so, and
// that a relative path is taken from the current folder.

#include <gtest/gtest.h>

#include "shell/file_watcher.h"
#include "support/watch_recorder.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::write_bytes;
using WatchPathTest = nerith::testing::WatcherTest;

// The refusal carries the absolute path, and watcher_error_text writes that path between quotes
// with each backslash doubled, so the expected text is built the same way.
TEST_F(WatchPathTest, MissingPathIsRefusedWithItsAbsoluteForm) {
  const fs::path missing = dir / "missing.md";
  auto refused = watch_path_nonrecursive(*watcher, missing);
  ASSERT_TRUE(refused.has_value());
  // Writes one extra backslash before each backslash, e.g. C:\d\missing.md becomes
  // C:\\d\\missing.md; a path with no backslashes is copied unchanged.
  std::string listed;  // the path with its backslashes doubled
  for (char c : missing.string()) {
    if (c == '\\') listed += '\\';
    listed += c;
  }
  EXPECT_EQ(watcher_error_text(*refused),
            "Input watch path is neither a file nor a directory. about [\"" + listed + "\"]");

  // A file's path used as a folder does not exist either.
  write_bytes(file, "x");
  // notes.md is a file, so notes.md/inner names nothing; this gets the same message as a missing
  // path, compared here without the path list.
  refused = watch_path_nonrecursive(*watcher, dir / "notes.md" / "inner");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, kWatchPathNotFoundText);
}

// The current folder belongs to the whole process, so it is restored before any assertion: an
// ASSERT that fails returns early and would otherwise leave later tests running inside dir.
TEST_F(WatchPathTest, RelativePathIsTakenFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  auto refused = watch_path_nonrecursive(*watcher, "missing.md");
  write_bytes(file, "one");
  auto accepted = watch_path_nonrecursive(*watcher, "notes.md");
  fs::current_path(before);

  ASSERT_TRUE(refused.has_value());
  // The refused relative name comes back resolved against the folder that was current at the call.
  EXPECT_EQ(refused->paths, (std::vector<fs::path>{dir / "missing.md"}));
  EXPECT_FALSE(accepted.has_value());
  write_bytes(file, "two");
  // Events for a watch that was set up with a relative name still arrive under the absolute path
  // of the file.
  auto seen = recorder.until_reported(file);
  ASSERT_FALSE(seen.empty());
  for (const auto& event : seen) EXPECT_EQ(event.path, file);
}

struct ErrorTextRow {
  const char* name;
  WatchError error;
  const char* text;
};

class WatcherErrorTextTest : public ::testing::TestWithParam<ErrorTextRow> {};

TEST_P(WatcherErrorTextTest, ListsPathsAfterTheMessage) {
  EXPECT_EQ(watcher_error_text(GetParam().error), GetParam().text);
}

// Paths follow the message after " about " as a bracketed, comma-separated list of quoted strings;
// with no paths the message stands alone.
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
