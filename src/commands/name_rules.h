#pragma once
// Text rules shared by the commands that take names and paths from the page.

#include <optional>
#include <string>
#include <string_view>

namespace nerith::commands {

// Removes every Unicode White_Space character at both ends.
std::string trim_white_space(std::string_view text);

// A-Z to a-z; every other byte stays.
inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ascii_lower(std::string_view text);

// The text after the last dot of the path's last component. A dot that is the component's
// first character does not count, so ".profile" has none; "notes." has the empty one. A path
// whose last component is ".." or that has no component (a root, "", ".") has none. Trailing
// separators and "." components are not components: "x.app/" and "x.app/." end in "x.app".
std::optional<std::string> path_extension(std::string_view path);

// The path as UTF-8 text for the page: every ill-formed byte sequence becomes U+FFFD.
std::string path_to_lossy_string(std::string_view path);

}  // namespace nerith::commands
