// The smaller Win32 facilities against the real system: replacing a file's content, the
// system's error texts and the per-user data folder.

#include <gtest/gtest.h>
#include <windows.h>

#include "shell/atomic_file.h"
#include "shell/system_error.h"
#include "shell/user_data_folder.h"
#include "support/temp_dir.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::read_bytes;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;

bool running_under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
  return found;
}

TEST(WindowsAtomicFile, FirstWriteCreatesTheFileAndItsFolder) {
  TempDir dir;
  const fs::path file = dir / "data" / "store.json";

  Status written = replace_file_atomically(file, "{}");

  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(entries(dir / "data"), std::vector<fs::path>{"store.json"});
}

TEST(WindowsAtomicFile, OldContentStaysWholeUntilTheNewOneTakesItsPlace) {
  TempDir dir;
  const fs::path file = dir / "store.json";
  write_bytes(file, "old");
  // The user's own attributes of the file outlive the replacement.
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string seen_before_rename;

  Status written =
      replace_file_atomically(file, "new", [&] { seen_before_rename = read_bytes(file); });

  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(seen_before_rename, "old");
  EXPECT_EQ(read_bytes(file), "new");
  // Windows keeps the replaced file's attributes (ReplaceFileW's promise); Wine's ReplaceFileW
  // does not, so there the attribute is not checked.
  if (!running_under_wine()) {
    EXPECT_TRUE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  }
  EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{"store.json"});
}

TEST(WindowsAtomicFile, FailedReplacementKeepsTheOldContentAndLeavesNothingBehind) {
  TempDir dir;
  const fs::path file = dir / "store.json";
  write_bytes(file, "old");
  // Another program holds the file open without sharing it, so it cannot be replaced.
  HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  Status written = replace_file_atomically(file, "new");
  ::CloseHandle(held);

  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().rfind("rename: ", 0), 0u) << written.error();
  EXPECT_EQ(read_bytes(file), "old");
  // Our temporary file is gone. Wine's ReplaceFileW leaves a file of its own ("rf….tmp") when
  // it fails, which Windows' does not; only ours is looked for.
  for (const auto& entry : entries(dir.path()))
    EXPECT_FALSE(entry != "store.json" && entry.string().rfind("store.json", 0) == 0) << entry;
}

TEST(WindowsSystemError, SystemMessageOnOneLineWithTheCode) {
  // Wine's wording differs from Windows' ("Access denied." against "Access is denied."), so
  // the form is checked here, not the words.
  for (int code : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_CHILD_MUST_BE_VOLATILE}) {
    const std::string text = os_error_text(code);
    const std::string suffix = " (os error " + std::to_string(code) + ")";
    ASSERT_GT(text.size(), suffix.size()) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text[text.size() - suffix.size() - 1], ' ') << text;
  }
}

TEST(WindowsSystemError, CodeWithoutMessageStillNamesTheCode) {
  EXPECT_EQ(os_error_text(0x3FFFFFF), "Unknown error (os error 67108863)");
}

TEST(WindowsUserDataFolder, IsTheRoamingApplicationDataOfTheUser) {
  wchar_t expected[MAX_PATH * 4];
  ASSERT_GT(::GetEnvironmentVariableW(L"APPDATA", expected, MAX_PATH * 4), 0u);
  EXPECT_EQ(user_data_folder(), fs::path(expected));
}

}  // namespace
}  // namespace nerith::shell
