// Access rights that only a POSIX account has: a folder its owner cannot read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "commands/find_commands.h"
#include "support/scratch_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

TEST(UnreadableEntries, AnUnreadableFolderBeforeTheTargetIsPassedOver) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ScratchDir dir;
  dir.file("A/locked/inner.md");
  dir.file("A/open/notes.md");
  fs::permissions(dir / "A/locked", fs::perms::none);
  auto found = find_path_by_name({dir.text() + "/A"}, "notes.md");
  fs::permissions(dir / "A/locked", fs::perms::owner_all);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, std::optional<std::string>(dir.text() + "/A/open/notes.md"));
}

}  // namespace
}  // namespace nerith::commands
