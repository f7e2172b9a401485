// Started as a program where the web view cannot be had (no runtime is installed under Wine; a
// copy of the program without the loader beside it), the Windows executable says why: on the
// error stream and in a message box, which it waits on before it ends with 101.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "shell/platform/windows/unique_handle.h"
#include "support/beside_suite_windows.h"
#include "support/temp_dir.h"

namespace nerith {
namespace {

struct MissingRow {
  const char* name;
  bool without_loader;   // a copy of the program alone in a folder
  std::string expected;  // the message's start, the system's words may follow
};

void PrintTo(const MissingRow& row, std::ostream* out) { *out << row.name; }

struct Found {
  DWORD process;
  HWND window = nullptr;
};

// The message box: a visible top-level dialog of the child process.
BOOL CALLBACK find_box(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t klass[16] = {};
  GetClassNameW(window, klass, 16);
  if (owner == found->process && IsWindowVisible(window) && std::wstring(klass) == L"#32770") {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class WebViewMissing : public ::testing::TestWithParam<MissingRow> {};

TEST_P(WebViewMissing, StartedAsAProgramItSaysSoOnStderrAndInABox) {
  const MissingRow& row = GetParam();
  testing::TempDir home;
  std::filesystem::path program = testing::beside_this_suite(L"nerith.exe");
  if (row.without_loader) {
    const auto alone = home.path() / L"program";
    std::filesystem::create_directory(alone);
    std::filesystem::copy_file(program, alone / L"nerith.exe");
    program = alone / L"nerith.exe";
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_raw = nullptr, write_raw = nullptr;
  ASSERT_TRUE(CreatePipe(&read_raw, &write_raw, &inherit, 0));
  UniqueHandle read_end(read_raw), write_end(write_raw);
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end.get();
  startup.hStdOutput = write_end.get();
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION child{};
  std::wstring command = L"\"" + program.native() + L"\"";
  // A private data folder, so that no running instance or settings of the user take part.
  std::wstring saved(32768, L'\0');
  saved.resize(GetEnvironmentVariableW(L"APPDATA", saved.data(), 32768));
  SetEnvironmentVariableW(L"APPDATA", home.path().c_str());
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      home.path().c_str(), &startup, &child);
  SetEnvironmentVariableW(L"APPDATA", saved.empty() ? nullptr : saved.c_str());
  ASSERT_TRUE(started);
  UniqueHandle process(child.hProcess), thread(child.hThread);
  write_end.reset();  // the child holds the only writing end now

  Found found{child.dwProcessId};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!found.window && std::chrono::steady_clock::now() < deadline &&
         WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT)
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&found));
  ASSERT_NE(found.window, nullptr) << "no message box within 30 s";

  EXPECT_EQ(window_text(found.window), L"Nerith");
  // The box's text is its static control, which message boxes give the id 0xFFFF.
  HWND text = GetDlgItem(found.window, 0xFFFF);
  ASSERT_NE(text, nullptr);
  const std::wstring shown = window_text(text);
  const std::wstring expected(row.expected.begin(), row.expected.end());
  EXPECT_EQ(shown.substr(0, expected.size()), expected);

  // The process goes on until the box is answered.
  EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  PostMessageW(found.window, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(process.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exit_code = 0;
  GetExitCodeProcess(process.get(), &exit_code);
  EXPECT_EQ(exit_code, 101u);

  std::string output;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(read_end.get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
    output.append(buffer, n);
  // The C runtime's error stream is in text mode: lines end in CR LF, as on the Windows console.
  const std::string line = "error while running the application: " + row.expected;
  EXPECT_EQ(output.substr(0, line.size()), line) << output;
  EXPECT_TRUE(output.ends_with("\r\n")) << output;
  EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
}

#ifdef NERITH_WEBVIEW2
INSTANTIATE_TEST_SUITE_P(
    Table, WebViewMissing,
    ::testing::Values(MissingRow{"NoRuntime", false,
                                 "start the WebView2 runtime: no Microsoft Edge WebView2 Runtime "
                                 "is installed (0x80070002)"},
                      MissingRow{"NoLoader", true, "load WebView2Loader.dll: "}),
    [](const auto& info) { return std::string(info.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(Table, WebViewMissing,
                         ::testing::Values(MissingRow{
                             "NoSdkInTheBuild", false,
                             "This build of Nerith has no web view: it cannot show its window."}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace nerith
