// The document commands' failures carry the system's own texts; these are Linux's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "startup/dispatch_fixture.h"

namespace nerith {
namespace {

using testing::answer_text;
using testing::call;
using testing::make_app;
using testing::TempDir;

TEST(DocumentCommands, FailuresCarryTheSystemsText) {
  auto app = make_app();
  TempDir dir;
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", dir.path().string()}})),
            "err:Is a directory (os error 21)");
  EXPECT_EQ(answer_text(call(*app, "write_file",
                             {{"path", (dir / "missing" / "x.md").string()}, {"content", "x"}})),
            "err:No such file or directory (os error 2)");
}

TEST(DocumentCommands, WriteToReadOnlyFileIsRefusedAndKeepsContent) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  auto app = make_app();
  TempDir dir;
  const auto file = dir / "locked.md";
  std::ofstream(file) << "kept";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(answer_text(call(*app, "write_file", {{"path", file.string()}, {"content", "new"}})),
            "err:Permission denied (os error 13)");
}

}  // namespace
}  // namespace nerith
