#pragma once
// UTF-8 <-> UTF-16 for the wide-character Win32 calls.

#include <string>
#include <string_view>

namespace nerith::windows_platform {

// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);

}  // namespace nerith::windows_platform
