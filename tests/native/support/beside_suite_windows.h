#pragma once
// Files the build puts beside the Windows suites: nerith.exe and copies of its icon sources.

#include <windows.h>

#include <filesystem>
#include <string>

namespace nerith::testing {

inline std::filesystem::path beside_this_suite(const wchar_t* name) {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return std::filesystem::path(self).parent_path() / name;
}

}  // namespace nerith::testing
