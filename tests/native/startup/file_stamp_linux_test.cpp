// file_stamp follows symbolic links: a link and its target are one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "startup/dispatch_fixture.h"

namespace nerith {
namespace {

namespace fs = std::filesystem;
using testing::answer_text;
using testing::call;
using testing::make_app;
using testing::TempDir;

// Three spellings reach one file: the target itself, a file link, and a path through a folder
// link. Each must get the identical answer, with realPath naming the canonical target rather than
// the link.
TEST(FileStamp, ALinkNamesItsTarget) {
  auto app = make_app();
  TempDir dir;
  fs::create_directory(dir / "docs");
  std::ofstream(dir / "docs" / "target.md") << "# Target\n";
  fs::create_symlink(dir / "docs" / "target.md", dir / "link.md");
  fs::create_directory_symlink(dir / "docs", dir / "folder-link");

  const auto direct = call(*app, "file_stamp", {{"path", (dir / "docs" / "target.md").string()}});
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_EQ((*direct)["realPath"], fs::canonical(dir / "docs" / "target.md").string());
  for (const fs::path& other : {dir / "link.md", dir / "folder-link" / "target.md"})
    EXPECT_EQ(answer_text(call(*app, "file_stamp", {{"path", other.string()}})),
              answer_text(direct))
        << other;
}

TEST(FileStamp, ADanglingLinkIsAMissingPath) {
  auto app = make_app();
  TempDir dir;
  // The link's target is never created, so the stamp reports the link's own path as missing, in
  // read_file's words, and never names gone.md.
  fs::create_symlink(dir / "gone.md", dir / "link.md");
  const std::string link = (dir / "link.md").string();
  EXPECT_EQ(answer_text(call(*app, "file_stamp", {{"path", link}})),
            "err:path does not exist: " + link);
}

}  // namespace
}  // namespace nerith
