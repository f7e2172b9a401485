// file_stamp: which file a path names, its size and the time of its last write, or the reason
// the path holds no document, in read_file's words.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "shell/path_utf8.h"
#include "startup/dispatch_fixture.h"

namespace nerith {
namespace {

namespace fs = std::filesystem;
using testing::answer_text;
using testing::call;
using testing::make_app;
using testing::TempDir;

// Requests carry paths as UTF-8 text, so expected strings are built the same way.
std::string text_of(const fs::path& path) { return shell::path_to_utf8(path); }

TEST(FileStamp, NamesTheFileByOneRealPathWhateverTheSpelling) {
  auto app = make_app();
  TempDir dir;
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "notes.md", std::ios::binary) << "# Notes\n";
  const std::string real = text_of(fs::canonical(dir / "notes.md"));

  // Going down into sub and back up, or through a dot segment, must resolve to the same canonical
  // path. The size 8 is the byte count of "# Notes\n", written in binary so no newline translation
  // changes it.
  for (const fs::path& spelling :
       {dir / "notes.md", dir / "sub" / ".." / "notes.md", dir / "." / "notes.md"}) {
    auto answer = call(*app, "file_stamp", {{"path", text_of(spelling)}});
    ASSERT_TRUE(answer) << text_of(spelling) << ": " << answer.error();
    EXPECT_EQ((*answer)["realPath"], real) << text_of(spelling);
    EXPECT_EQ((*answer)["size"], 8) << text_of(spelling);
  }
}

TEST(FileStamp, ChangesWithAWriteAndOnlyThen) {
  auto app = make_app();
  TempDir dir;
  const fs::path file = dir / "notes.md";
  std::ofstream(file, std::ios::binary) << "one";
  const auto written = fs::last_write_time(file);
  const Json args{{"path", text_of(file)}};
  const auto first = call(*app, "file_stamp", args);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(answer_text(call(*app, "file_stamp", args)), answer_text(first));

  // The same size, written a second later: only the time tells the two texts apart.
  std::ofstream(file, std::ios::binary) << "two";
  // "one" and "two" are both three bytes, and the write time is pinned one second past the first
  // write, so modified alone must differ, whatever the clock's resolution.
  fs::last_write_time(file, written + std::chrono::seconds(1));
  const auto second = call(*app, "file_stamp", args);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)["size"], (*first)["size"]);
  EXPECT_NE((*second)["modified"], (*first)["modified"]);

  std::ofstream(file, std::ios::binary) << "three";
  // Pinned to the same second as "two", so only the size, now 5, can show this write.
  fs::last_write_time(file, written + std::chrono::seconds(1));
  const auto third = call(*app, "file_stamp", args);
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ((*third)["size"], 5);
}

// Each row pins the whole answer: the reason, the echoed path and the argument-check message. The
// NUL row builds a six-byte string so the embedded zero reaches the request.
TEST(FileStamp, RefusesWhatReadFileRefusesInItsWords) {
  auto app = make_app();
  TempDir dir;
  const std::string missing = text_of(dir / "gone.md");
  const std::string folder = text_of(dir.path());
  struct Row {
    Json args;
    std::string expected;
  } rows[] = {
      {{{"path", missing}}, "err:path does not exist: " + missing},
      {{{"path", folder}}, "err:not a regular file: " + folder},
      {{{"path", std::string("a\0b.md", 6)}}, "err:path must not contain NUL characters"},
      {Json::object(),
       "err:invalid args `path` for command `file_stamp`: command file_stamp missing required "
       "key path"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(answer_text(call(*app, "file_stamp", row.args)), row.expected) << row.args.dump();
}

}  // namespace
}  // namespace nerith
