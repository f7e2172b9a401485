// The desktop on Windows: the shell's default-program launching and system message boxes.
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <memory>
#include <thread>

#include "shell/desktop.h"
#include "shell/main_loop.h"
#include "shell/platform/windows/unique_handle.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"

namespace nerith::shell {
namespace {

using windows_platform::to_wide;

// SEE_MASK_FLAG_NO_UI keeps the shell's own error box away: the caller reports the failure.
Status shell_execute_uri(const std::wstring& uri) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = uri.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return make_error(os_error_text(static_cast<int>(GetLastError())));
  return {};
}

class WindowsDesktop final : public Desktop {
 public:
  void open_uri(const std::string& uri, std::function<void(Status)> done) override {
    // The shell may take its time finding the program; the main thread does not wait for it.
    std::thread([wide = to_wide(uri), done = std::move(done)]() mutable {
      // The shell's handlers may be COM objects that want an apartment on this thread.
      const HRESULT com =
          CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      Status opened = shell_execute_uri(wide);
      if (SUCCEEDED(com)) CoUninitialize();
      post_to_main([done = std::move(done), opened = std::move(opened)] { done(opened); });
    }).detach();
  }

  void show_message(const MessageBox& box) override {
    // MessageBoxW returns only when answered, so it runs on a thread of its own.
    std::thread([title = to_wide(box.title), message = to_wide(box.message)] {
      ::MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
    }).detach();
  }
};

}  // namespace

std::shared_ptr<Desktop> platform_desktop() { return std::make_shared<WindowsDesktop>(); }

}  // namespace nerith::shell
