#include <windows.h>

#include <cstdio>

#include "shell/platform/windows/parent_console.h"

namespace nerith::windows_platform {

void attach_parent_console() {
  const HANDLE given = ::GetStdHandle(STD_ERROR_HANDLE);
  // A redirected stream (a pipe, a file) is the caller's choice and stays.
  if (given != nullptr && given != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* reopened = nullptr;
  if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stderr) != 0) return;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace nerith::windows_platform
