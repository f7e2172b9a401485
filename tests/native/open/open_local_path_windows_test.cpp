// Opening local paths through the real ShellExecuteExW, with a file type of our own registered
// for the current user. The registered program is this test binary: started with
// --record-opened, it writes down the path it was given and ends before any test runs.

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "commands/open_commands.h"
#include "shell/platform/windows/wide_text.h"
#include "support/temp_dir.h"

namespace nerith::commands {
namespace {

namespace fs = std::filesystem;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;
using windows_platform::to_utf8;
using windows_platform::to_wide;

constexpr wchar_t kRecordOption[] = L"--record-opened";
constexpr wchar_t kRecordVariable[] = L"NERITH_TEST_OPEN_RECORD";

// Runs before GoogleTest's main. In a process that the shell started as the registered program
// it writes down the path it was given; in a copy started as a program (a refusal that failed)
// it writes down that it ran. Either way it ends before any test runs.
[[maybe_unused]] const bool kRecorded = [] {
  wchar_t marker[MAX_PATH * 4];
  if (::GetEnvironmentVariableW(kRecordVariable, marker, MAX_PATH * 4) == 0) return false;
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  const bool opened = args && count == 3 && std::wstring_view(args[1]) == kRecordOption;
  // Written beside and renamed, so that the record appears only once complete.
  const std::wstring part = std::wstring(marker) + L".part";
  std::ofstream(fs::path(part), std::ios::binary) << (opened ? to_utf8(args[2]) : "<ran>");
  ::MoveFileExW(part.c_str(), marker, MOVEFILE_REPLACE_EXISTING);
  ::ExitProcess(0);
}();

std::wstring this_executable() {
  wchar_t path[MAX_PATH * 4];
  return std::wstring(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4));
}

bool set_default(HKEY root, const std::wstring& key, const std::wstring& value) {
  HKEY created = nullptr;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                        nullptr) != ERROR_SUCCESS)
    return false;
  const bool set =
      ::RegSetValueExW(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  ::RegCloseKey(created);
  return set;
}

// A file type of our own, with this binary as its open command, for the current user, where
// the program's own registration puts its keys. Windows shows per-user classes through
// HKEY_CLASSES_ROOT, which is where the shell looks; Wine does not merge them into that view,
// so there the type is also entered in the machine's classes, where Wine's shell finds it.
class RegisteredType {
 public:
  RegisteredType() {
    std::random_device random;
    extension_ = L".nerithtest" + std::to_wstring(random() % 100000);
    prog_id_ = L"NerithTest" + extension_.substr(1);
    const std::wstring command = L"\"" + this_executable() + L"\" " + kRecordOption + L" \"%1\"";
    for (HKEY root : roots()) {
      EXPECT_TRUE(set_default(root, classes(root) + extension_, prog_id_));
      EXPECT_TRUE(set_default(root, classes(root) + prog_id_ + L"\\shell\\open\\command", command));
    }
  }
  RegisteredType(const RegisteredType&) = delete;
  RegisteredType& operator=(const RegisteredType&) = delete;
  ~RegisteredType() {
    for (HKEY root : roots()) {
      ::RegDeleteTreeW(root, (classes(root) + extension_).c_str());
      ::RegDeleteTreeW(root, (classes(root) + prog_id_).c_str());
    }
  }
  std::string extension() const { return to_utf8(extension_); }

 private:
  std::vector<HKEY> roots() {
    std::vector<HKEY> roots{HKEY_CURRENT_USER};
    if (!merged_view_) roots.push_back(HKEY_CLASSES_ROOT);
    return roots;
  }
  static std::wstring classes(HKEY root) {
    return root == HKEY_CURRENT_USER ? L"Software\\Classes\\" : L"";
  }
  // Whether HKEY_CLASSES_ROOT shows the current user's classes, as Windows promises.
  bool probe_merged_view() {
    const std::wstring probe =
        L"Software\\Classes\\.nerithprobe" + std::to_wstring(::GetCurrentProcessId());
    set_default(HKEY_CURRENT_USER, probe, L"x");
    HKEY seen = nullptr;
    const bool merged = ::RegOpenKeyExW(HKEY_CLASSES_ROOT, probe.substr(17).c_str(), 0, KEY_READ,
                                        &seen) == ERROR_SUCCESS;
    if (seen) ::RegCloseKey(seen);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, probe.c_str());
    return merged;
  }

  bool merged_view_ = probe_merged_view();
  std::wstring extension_;
  std::wstring prog_id_;
};

// The path the registered program was started with, once it has written it down.
std::optional<std::string> wait_for_record(const fs::path& marker) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(marker)) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(marker, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class WindowsOpenLocalPathTest : public ::testing::Test {
 protected:
  // Only the programs this test starts see the variable, not the test itself.
  void SetUp() override { ::SetEnvironmentVariableW(kRecordVariable, marker.c_str()); }
  void TearDown() override { ::SetEnvironmentVariableW(kRecordVariable, nullptr); }

  TempDir dir;
  fs::path marker = dir / "opened.txt";
  RegisteredType type;
};

TEST_F(WindowsOpenLocalPathTest, RegisteredProgramGetsExactlyTheNamedFile) {
  // Characters that mean something to a command interpreter, which must take no part.
  const std::string name = "a & b ^ 100% (copy)" + type.extension();
  const fs::path document = dir / name;
  write_bytes(document, "x");

  Status reply = open_local_path(" \t" + document.string() + "\u00A0");

  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(wait_for_record(marker), document.string());
}

struct RefusedRow {
  const char* name;
  const char* entry;
};

class WindowsRefusedPathTest : public WindowsOpenLocalPathTest,
                               public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(WindowsRefusedPathTest, ExecutableTypesAreNeverHandedToTheShell) {
  // A real program under each name, so that a launch would run it.
  const fs::path entry = dir / GetParam().entry;
  ASSERT_TRUE(::CopyFileW(this_executable().c_str(), entry.c_str(), FALSE));

  Status reply = open_local_path(entry.string());

  EXPECT_EQ(reply.error(),
            "Refused to launch an executable from a document link: " + entry.string() +
                ". Open it from your file manager if you trust it.");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WindowsRefusedPathTest,
    ::testing::Values(RefusedRow{"Exe", "tool.exe"}, RefusedRow{"UpperCase", "Setup.EXE"},
                      RefusedRow{"Script", "run.Ps1"}, RefusedRow{"Batch", "build.cmd"},
                      RefusedRow{"Shortcut", "docs.lnk"}, RefusedRow{"TrailingDot", "tool.exe."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsOpenLocalPathTest, MissingPathIsReportedBeforeItsType) {
  const std::string missing = (dir / "Setup.exe").string();

  Status reply = open_local_path(missing);

  EXPECT_EQ(reply.error(), "path does not exist: " + missing);
}

}  // namespace
}  // namespace nerith::commands
