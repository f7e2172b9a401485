// What the command line asks for, and what a launch says about files it cannot open.
#include "lib/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "context/build_settings.h"
#include "shell/path_utf8.h"
#include "support/temp_dir.h"

namespace nerith {
namespace {

using testing::TempDir;
using testing::write_bytes;

// The first element is the program path and is never read as an option; any other argument means
// opening files, and with both options present, as in the fourth call, help is asked for.
TEST(CommandLine, VersionAndHelpAreAnsweredWhereverTheyStand) {
  EXPECT_EQ(launch_request({"nerith"}), LaunchRequest::open_files);
  EXPECT_EQ(launch_request({"nerith", "a.md", "b.md"}), LaunchRequest::open_files);
  EXPECT_EQ(launch_request({"nerith", "--version"}), LaunchRequest::print_version);
  EXPECT_EQ(launch_request({"nerith", "a.md", "--help", "--version"}), LaunchRequest::print_help);
  // The program path is no argument.
  EXPECT_EQ(launch_request({"--help"}), LaunchRequest::open_files);
  EXPECT_EQ(version_text(), "Nerith Lite " + std::string(build_settings::kVersion) + "\n");
  EXPECT_THAT(help_text(), ::testing::StartsWith("Usage: nerith [FILE...]\n"));
}

TEST(CommandLine, EveryMarkdownArgumentOpensInItsOrder) {
  TempDir dir;
  // The expected absolute path for a name in the temporary folder, normalized and in UTF-8, as
  // launch_documents returns it.
  auto in = [&](const char* name) { return shell::path_to_utf8((dir / name).lexically_normal()); };
  // Only Markdown extensions count, in any letter case: the flag and the .txt file are dropped,
  // and sub/../a.MARKDOWN is normalized.
  EXPECT_EQ(
      launch_documents({"nerith", "b.md", "--flag", "notes.txt", "sub/../a.MARKDOWN"}, dir.path()),
      (std::vector<std::string>{in("b.md"), in("a.MARKDOWN")}));
}

TEST(CommandLine, EachArgumentThatCannotBeShownIsSaidOnce) {
  TempDir dir;
  write_bytes(dir / "here.md", "# Here\n");
  write_bytes(dir / "notes.txt", "plain\n");
  std::filesystem::create_directory(dir / "folder.md");
  auto in = [&](const char* name) { return shell::path_to_utf8((dir / name).lexically_normal()); };
  // Each kind of problem has its own wording; here.md gives none, and the flag is neither opened
  // nor reported.
  EXPECT_EQ(launch_problems({"nerith", "here.md", "--flag", "notes.txt", "missing.md", "folder.md"},
                            dir.path()),
            (std::vector<std::string>{in("notes.txt") + " is not a Markdown file",
                                      "path does not exist: " + in("missing.md"),
                                      "not a regular file: " + in("folder.md")}));
}

}  // namespace
}  // namespace nerith
