/*
 * Turns an OS error code into one line of text. FormatMessageW allocates the system's wording, the
 * trailing break is trimmed off, and the code follows in parentheses.
 */
#include <windows.h>

#include <memory>
#include <string>

#include "shell/platform/windows/wide_text.h"
#include "shell/system_error.h"

namespace nerith {

std::string os_error_text(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::unique_ptr<wchar_t, decltype(&::LocalFree)> owned(buffer, &::LocalFree);
  // On failure FormatMessageW returns zero and leaves the buffer null, so the view is empty, the
  // text falls back to "Unknown error", and the code is still appended.
  std::wstring_view message(buffer ? buffer : L"", length);
  // The system's messages end with a line break, which would split the program's one-line errors.
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.remove_suffix(1);
  const std::string text = message.empty() ? "Unknown error" : windows_platform::to_utf8(message);
  return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace nerith
