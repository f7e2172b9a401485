// Local files under the names people give them: the page sends a file's absolute path as UTF-8,
// percent-encoded, and the file is found and handed to the web view by a path it can open,
// whatever the script, the signs in the name or the path's length.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shell/asset_server.h"
#include "shell/file_io.h"
#include "shell/path_utf8.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "shell/platform/windows/long_path.h"
#endif

namespace nerith::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(64, '\1');

// The path part of the page's local-file address, encoded as the page's encodeURIComponent does.
std::string page_request(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  for (unsigned char c : shell::path_to_utf8(file)) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      ((out += '%') += kHex[c >> 4]) += kHex[c & 15];
    }
  }
  return out;
}

// One folder, or its removal, by the path's long form where the system needs it.
bool make_folder(const fs::path& folder) {
#ifdef _WIN32
  return CreateDirectoryW(windows_platform::long_path_form(folder).c_str(), nullptr);
#else
  return fs::create_directory(folder);
#endif
}

void remove_entry(const fs::path& entry) {
#ifdef _WIN32
  const std::wstring name = windows_platform::long_path_form(entry);
  if (!DeleteFileW(name.c_str())) RemoveDirectoryW(name.c_str());
#else
  std::error_code ignored;
  fs::remove(entry, ignored);
#endif
}

// What the web view gets for `file`: the status, and the bytes read through the path handed over.
std::string served_outcome(const fs::path& file) {
  const shell::ServedFile served = shell::serve_local_file(page_request(file));
  if (served.status != 200) return std::to_string(served.status);
  if (served.stream_file != shell::path_to_utf8(file)) return "other file: " + served.stream_file;
  auto bytes = shell::read_whole_file(shell::path_from_utf8(served.stream_file));
  if (!bytes) return "unreadable: " + bytes.error();
  return *bytes == kPng ? "200 " + served.mime_type : "other bytes";
}

class LocalFileNames : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalFileNames, AreFoundAndHandedOverByAPathTheWebViewOpens) {
  TempDir dir;
  const fs::path file = dir / GetParam();
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(shell::write_whole_file(file, kPng));
  EXPECT_EQ(served_outcome(file), "200 image/png");
  // The same name with one letter more is looked for under that name, and not found.
  EXPECT_EQ(served_outcome(dir / (std::string("x") + GetParam())), "404");
}

INSTANTIATE_TEST_SUITE_P(Names, LocalFileNames,
                         ::testing::Values("plain.png", "Ünïcødé.png", "日本語の図.png",
                                           "two words.png", "#1.png", "50% off.png", "a%41b.png",
                                           "ü日 #5 %20.PNG", "emoji 🖼.png"),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

// Every level of a deep folder stays short; the whole path is far over the 260 characters that
// Windows calls refuse without their long form.
TEST(LocalFileLongPath, IsServedAndReadBack) {
  TempDir dir;
  std::vector<fs::path> made;  // to remove, deepest last
  fs::path folder = dir.path();
  for (int level = 0; level < 8; ++level) {
    folder /= shell::path_from_utf8("folder ü " + std::to_string(level) + std::string(30, 'x'));
    ASSERT_TRUE(make_folder(folder)) << shell::path_to_utf8(folder);
    made.push_back(folder);
  }
  const fs::path file = folder / shell::path_from_utf8("picture 日.png");
  ASSERT_GT(file.native().size(), 300u);
  ASSERT_TRUE(shell::write_whole_file(file, kPng));
  made.push_back(file);
  const fs::path picture_folder = folder / "folder.png";
  ASSERT_TRUE(make_folder(picture_folder));
  made.push_back(picture_folder);

  EXPECT_EQ(served_outcome(file), "200 image/png");
  EXPECT_EQ(served_outcome(folder / "missing.png"), "404");
  // A folder named like a picture is no file to serve.
  EXPECT_EQ(served_outcome(picture_folder), "403");

  for (auto it = made.rbegin(); it != made.rend(); ++it) remove_entry(*it);
}

}  // namespace
}  // namespace nerith::testing
