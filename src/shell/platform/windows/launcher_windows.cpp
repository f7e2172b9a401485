// Opening a path through the shell's default verb, as a double click in the file manager does.

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "shell/launcher.h"
#include "shell/platform/windows/com_apartment.h"
#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"

namespace nerith::shell {
using windows_platform::to_utf8;
using windows_platform::to_wide;
namespace {

class ShellLauncher final : public Launcher {
 public:
  Status shell_open_path(const std::string& path) override {
    ComApartment com;
    const std::wstring file = to_wide(path);
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    // NOASYNC: a runtime worker has no message loop to finish the request on after returning.
    // NO_CONSOLE: the started program gets a console of its own instead of writing into, or
    // ending with, the terminal this program was started from. No process handle is asked
    // for, so nothing waits on the program or keeps it.
    request.fMask = SEE_MASK_NOASYNC | SEE_MASK_NO_CONSOLE;
    request.lpVerb = nullptr;  // the default verb of the path's type; "open" when it has none
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&request)) return make_error(os_error_text(int(::GetLastError())));
    return {};
  }
};

}  // namespace

// The same normalisation that every file call applies to the name before it reaches the file
// system: trailing dots and blanks of the last component go, "." and ".." parts are resolved.
std::string path_as_opened(const std::string& path) {
  const std::wstring wide = to_wide(path);
  const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return to_utf8(full);
}

std::string start_failed_text(const std::string& system_message) {
  return "Windows start failed: " + system_message;
}

Launcher& system_launcher() {
  static ShellLauncher launcher;
  return launcher;
}

}  // namespace nerith::shell
