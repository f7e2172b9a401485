// The shell re-reads file associations only when told. The function is looked up at run time
// so that a system without the shell's library (a server core, a bare test prefix) still runs.

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include "shell/association.h"

namespace nerith::shell {

void notify_association_changed(const std::string&) {
  // Kept loaded: opening paths and the dialogs use the same library, so releasing it would only
  // make the next use load it again.
  HMODULE shell32 = ::LoadLibraryA("shell32.dll");
  if (!shell32) return;
  FARPROC found = ::GetProcAddress(shell32, "SHChangeNotify");
  if (!found) return;
  using ChangeNotify = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);
  // Through a generic function type first: a direct cast between unrelated function types warns.
  auto notify = reinterpret_cast<ChangeNotify>(reinterpret_cast<void (*)()>(found));
  notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace nerith::shell
