// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <cstdlib>
#include <memory>

#include "shell/user_data_folder.h"

namespace nerith::shell {

// The roaming folder, so that settings follow the user to the other machines of a domain.
std::filesystem::path user_data_folder() {
  wchar_t* folder = nullptr;
  const HRESULT result =
      ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(folder, &::CoTaskMemFree);
  if (SUCCEEDED(result)) return folder;
  // A profile whose known folders cannot be resolved still names the folder in its environment.
  if (const wchar_t* app_data = ::_wgetenv(L"APPDATA"); app_data && *app_data) return app_data;
  return {};
}

}  // namespace nerith::shell
