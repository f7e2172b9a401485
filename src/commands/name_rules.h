#pragma once
// The ASCII-only case rule of name comparisons: only A-Z and a-z are folded, so that every other
// letter must match exactly.

#include <string>
#include <string_view>

namespace nerith::commands {

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

}  // namespace nerith::commands
