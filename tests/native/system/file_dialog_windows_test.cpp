// The common file dialogs themselves, driven as a user drives them: the test finds the shown
// dialog among the process's windows, types a name into it and presses its default button, or
// closes it.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>

#include "shell/file_dialog.h"
#include "shell/main_loop.h"
#include "support/temp_dir.h"

namespace nerith::shell {
namespace {

namespace fs = std::filesystem;
using nerith::testing::TempDir;
using nerith::testing::write_bytes;

struct Found {
  HWND window = nullptr;
};

// A visible dialog box of this process.
HWND shown_dialog() {
  Found found;
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t type[64] = {};
        ::GetClassNameW(window, type, 64);
        if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
            std::wstring_view(type) != L"#32770")
          return TRUE;
        reinterpret_cast<Found*>(data)->window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// The dialog's box for the file name: its first edit field.
HWND name_field(HWND dialog) {
  Found found;
  ::EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t type[64] = {};
        ::GetClassNameW(window, type, 64);
        if (std::wstring_view(type) != L"Edit") return TRUE;
        reinterpret_cast<Found*>(data)->window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// Serves the main loop until a dialog shows, then answers it with `name` (typed and confirmed)
// or, with no name, closes it; false when no dialog came before the deadline.
bool answer_dialog(const std::optional<std::wstring>& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  HWND dialog = nullptr;
  while (!(dialog = shown_dialog())) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    iterate_main_loop();
    ::Sleep(20);
  }
  if (!name) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  }
  HWND field = name_field(dialog);
  if (!field) return false;
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name->c_str()));
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

FileDialogRequest markdown_request() {
  FileDialogRequest request;
  add_file_filter(request, "Markdown", {"md", "mdx", "markdown"});
  return request;
}

template <class Answer>
std::optional<Answer> wait_serving(std::future<Answer>& answer) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    iterate_main_loop();
  }
  return answer.get();
}

class WindowsFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { mark_main_thread(); }
  TempDir dir;
  std::shared_ptr<FileDialogBackend> backend = platform_file_dialog_backend();
};

TEST_F(WindowsFileDialogTest, OpenDialogAnswersTheChosenFile) {
  const fs::path file = dir / "notes.md";
  write_bytes(file, "# x");
  auto answer =
      std::async(std::launch::async, [&] { return backend->pick_file(markdown_request()); });

  ASSERT_TRUE(answer_dialog(file.native()));
  auto chosen = wait_serving(answer);

  ASSERT_TRUE(chosen.has_value()) << "the dialog never answered";
  ASSERT_TRUE(chosen->has_value()) << "the dialog answered cancelled";
  EXPECT_EQ(std::get<fs::path>((*chosen)->entry), file);
}

TEST_F(WindowsFileDialogTest, SaveDialogAnswersTheTypedNameAndCancelAnswersNothing) {
  const fs::path file = dir / "report";
  auto request = markdown_request();
  set_dialog_file_name(request, "document.md");
  auto answer = std::async(std::launch::async, [&] { return backend->save_file(request); });
  ASSERT_TRUE(answer_dialog(file.native()));
  auto chosen = wait_serving(answer);
  ASSERT_TRUE(chosen.has_value() && chosen->has_value());
  // Whether the dialog adds an extension of its own is the dialog's affair; the folder and the
  // name typed are the user's.
  const auto saved = std::get<fs::path>((*chosen)->entry);
  EXPECT_EQ(saved.parent_path(), dir.path());
  EXPECT_EQ(saved.stem(), "report");

  auto cancelled = std::async(std::launch::async, [&] { return backend->save_file(request); });
  ASSERT_TRUE(answer_dialog(std::nullopt));
  auto none = wait_serving(cancelled);
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace nerith::shell
