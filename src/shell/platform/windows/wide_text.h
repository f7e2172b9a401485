#pragma once
// The program's text is UTF-8; Win32 takes and gives UTF-16.

#include <filesystem>
#include <string>
#include <string_view>

namespace nerith::shell {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring widen(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

// The path's UTF-8 text, each unpaired surrogate replaced by U+FFFD.
inline std::string path_text(const std::filesystem::path& path) { return narrow(path.native()); }

}  // namespace nerith::shell
