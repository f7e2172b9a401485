#include <windows.h>

#include "shell/platform/windows/long_path.h"

namespace nerith::windows_platform {

std::wstring long_path_form(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  // Creating a folder leaves room for an 8.3 name below it, so its limit is 12 shorter.
  constexpr size_t kShortEnough = MAX_PATH - 12;
  if (text.size() < kShortEnough || text.starts_with(L"\\\\?\\")) return text;
  DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (size == 0) return text;  // the call that uses it reports the error
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
  full.resize(size);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace nerith::windows_platform
