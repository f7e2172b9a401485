// Launch paths as the page receives them: absolute, with no "." or ".." parts left.
#include <gtest/gtest.h>

#include "lib/command_line.h"

namespace nerith {
namespace {

// Each row holds a case name, the path as given, the launch's folder and the absolute, normalized
// path expected.
struct PathRow {
  const char* name;
  const char* path;
  const char* folder;
  const char* expected;
};

// Lets gtest name each row by its case name.
void PrintTo(const PathRow& row, std::ostream* os) { *os << row.name; }

class LaunchPath : public ::testing::TestWithParam<PathRow> {};

TEST_P(LaunchPath, IsAbsoluteAndLexicallyNormal) {
  EXPECT_EQ(absolute_launch_path(GetParam().path, GetParam().folder), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LaunchPath,
    ::testing::Values(PathRow{"Plain", "notes.md", "/home/u/b", "/home/u/b/notes.md"},
                      PathRow{"Parent", "../other.md", "/home/u/b", "/home/u/other.md"},
                      PathRow{"DownAndUp", "sub/../other.md", "/home/u", "/home/u/other.md"},
                      PathRow{"DotAndDoubledSlash", ".//other.md", "/home/u", "/home/u/other.md"},
                      PathRow{"FolderWithTrailingSlash", "x.md", "/home/u/", "/home/u/x.md"},
                      PathRow{"AbsoluteKeepsItsFolder", "/srv/../docs/./a.md", "/home/u",
                              "/docs/a.md"},
                      PathRow{"PastTheRoot", "../../../a.md", "/home", "/a.md"},
                      // An older launch that sent no folder: nothing to join, still normal.
                      PathRow{"NoFolder", "./sub/../a.md", "", "a.md"},
                      PathRow{"NotValidUtf8", "caf\xE9.md", "/d", "/d/caf\xE9.md"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nerith
