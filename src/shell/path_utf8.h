#pragma once
// Paths to and from the UTF-8 text that the page and JSON carry. On Windows a path is UTF-16
// and the narrow constructors would read the text in the ANSI code page.

#include <filesystem>
#include <string>
#include <string_view>

namespace nerith::shell {

std::filesystem::path path_from_utf8(std::string_view text);

// The path's own bytes where paths are bytes; UTF-8 from UTF-16 elsewhere, with every unpaired
// surrogate as U+FFFD.
std::string path_to_utf8(const std::filesystem::path& path);

// True for a character that ends a path component on this system.
constexpr bool is_path_separator(char c) {
  return c == '/' || (std::filesystem::path::preferred_separator == '\\' && c == '\\');
}

}  // namespace nerith::shell
