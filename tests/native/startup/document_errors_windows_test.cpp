// The document commands' failures carry the system's own texts. Windows promises the codes;
// Wine words the messages in its own way, so only the form "<message> (os error N)" and the
// code are checked here.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "startup/dispatch_fixture.h"

namespace nerith {
namespace {

using testing::call;
using testing::make_app;
using testing::TempDir;

// The error text without its message: "os error N", or what the answer was instead.
std::string os_error_of(const Result<Json>& answer) {
  if (answer) return "ok:" + answer->dump();
  const std::string& text = answer.error();
  const auto open = text.rfind(" (os error ");
  if (open == 0 || open == std::string::npos || !text.ends_with(")")) return "err:" + text;
  return text.substr(open + 2, text.size() - open - 3);
}

TEST(DocumentCommands, FailuresCarryTheSystemsCode) {
  auto app = make_app();
  TempDir dir;
  // ERROR_PATH_NOT_FOUND, and the folder is not created.
  EXPECT_EQ(os_error_of(call(*app, "write_file",
                             {{"path", (dir / "missing" / "x.md").string()}, {"content", "x"}})),
            "os error 3");
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(os_error_of(call(*app, "write_file",
                             {{"path", (dir / "absent.md" / "x.md").string()}, {"content", "x"}})),
            "os error 3");
}

bool running_under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(DocumentCommands, WriteToFileHeldWithoutSharingIsRefusedAndKeepsContent) {
  auto app = make_app();
  TempDir dir;
  const auto file = dir / "held.md";
  std::ofstream(file) << "kept";
  // As an editor that keeps its file open for itself.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // ERROR_SHARING_VIOLATION.
  EXPECT_EQ(os_error_of(call(*app, "write_file", {{"path", file.string()}, {"content", "new"}})),
            "os error 32");
  CloseHandle(held);
  EXPECT_EQ(testing::read_bytes(file), "kept");
}

TEST(DocumentCommands, WriteToReadOnlyFileIsRefusedAndKeepsContent) {
  // Wine keeps the read-only attribute in the Unix file mode, which root, as these suites run
  // here, is not held to.
  if (running_under_wine()) GTEST_SKIP() << "Wine does not enforce the read-only attribute";
  auto app = make_app();
  TempDir dir;
  const auto file = dir / "locked.md";
  std::ofstream(file) << "kept";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(os_error_of(call(*app, "write_file", {{"path", file.string()}, {"content", "new"}})),
            "os error 5");
  EXPECT_EQ(testing::read_bytes(file), "kept");
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace nerith
