// What read_file says about a path that holds no document it can show, whichever door the page
// used: the reason in a few words and the path, as sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "shell/path_utf8.h"
#include "startup/dispatch_fixture.h"

namespace nerith {
namespace {

using testing::answer_text;
using testing::call;
using testing::make_app;
using testing::TempDir;
using testing::write_bytes;

struct UnreadableRow {
  const char* name;
  // Makes what lies at `path` (nothing, for a missing path).
  std::function<void(const std::filesystem::path& path)> make;
  const char* reason;
};

void PrintTo(const UnreadableRow& row, std::ostream* os) { *os << row.name; }

class UnreadableDocument : public ::testing::TestWithParam<UnreadableRow> {};

TEST_P(UnreadableDocument, IsRefusedWithItsReasonAndPath) {
  auto app = make_app();
  TempDir dir;
  const auto file = dir / "doc.md";
  GetParam().make(file);
  const std::string path = shell::path_to_utf8(file);
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", path}})),
            std::string("err:") + GetParam().reason + ": " + path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableDocument,
    ::testing::Values(
        UnreadableRow{"Missing", [](const auto&) {}, "path does not exist"},
        UnreadableRow{"FolderNamedLikeADocument",
                      [](const auto& p) { std::filesystem::create_directory(p); },
                      "not a regular file"},
        UnreadableRow{"Latin1", [](const auto& p) { write_bytes(p, "caf\xE9 au lait\n"); },
                      "not valid UTF-8"},
        UnreadableRow{"Utf16WithByteOrderMark",
                      [](const auto& p) { write_bytes(p, std::string("\xFF\xFE#\0 \0a\0", 8)); },
                      "not valid UTF-8"},
        // A PNG's signature and header: an image renamed to .md.
        UnreadableRow{
            "BinaryImage",
            [](const auto& p) { write_bytes(p, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
            "not valid UTF-8"},
        // Every byte is valid UTF-8, but no text holds NUL bytes.
        UnreadableRow{"ZerosOnly", [](const auto& p) { write_bytes(p, std::string(64, '\0')); },
                      "not a text file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentCommands, TextWithAByteOrderMarkIsReadAsItIs) {
  auto app = make_app();
  TempDir dir;
  write_bytes(dir / "bom.md", "\xEF\xBB\xBF# Title\r\n");
  EXPECT_EQ(answer_text(call(*app, "read_file", {{"path", shell::path_to_utf8(dir / "bom.md")}})),
            "ok:\"\xEF\xBB\xBF# Title\\r\\n\"");
}

}  // namespace
}  // namespace nerith
