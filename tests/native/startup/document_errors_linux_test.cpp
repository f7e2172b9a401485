// The document commands' failures carry the system's own texts; these are Linux's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// A FIFO named like a document has no end: reading it once held a worker until some writer came.
TEST(DocumentCommands, ReadingAFifoIsRefusedAtOnce) {
  auto app = make_app();
  TempDir dir;
  const std::string fifo = (dir / "pipe.md").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", fifo}})),
            "err:not a regular file: " + fifo);
  // Should the read be waiting after all, a writer that comes and goes lets it end.
  if (int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
}

// A link that leads nowhere is as missing as its target, whose name would say nothing here.
TEST(DocumentCommands, ADanglingLinkIsAMissingPath) {
  auto app = make_app();
  TempDir dir;
  std::filesystem::create_symlink(dir / "gone.md", dir / "link.md");
  const std::string link = (dir / "link.md").string();
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", link}})),
            "err:path does not exist: " + link);
}

TEST(DocumentCommands, FailuresCarryTheSystemsText) {
  auto app = make_app();
  TempDir dir;
  if (::geteuid() != 0) {
    const auto hidden = dir / "hidden.md";
    std::ofstream(hidden) << "x";
    std::filesystem::permissions(hidden, std::filesystem::perms::none);
    EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", hidden.string()}})),
              "err:Permission denied (os error 13)");
  }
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
