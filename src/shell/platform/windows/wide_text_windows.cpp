#include <filesystem>

#include "shell/path_utf8.h"
#include "shell/platform/windows/wide_text.h"

namespace nerith::windows_platform {

// The path conversions already treat ill-formed input the way these promise.
std::wstring to_wide(std::string_view utf8) { return shell::path_from_utf8(utf8).native(); }

std::string to_utf8(std::wstring_view wide) {
  return shell::path_to_utf8(std::filesystem::path(std::wstring(wide)));
}

}  // namespace nerith::windows_platform
