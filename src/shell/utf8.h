#pragma once
// Stepping through UTF-8 text that may be ill-formed, and repairing it.

#include <cstddef>
#include <string>
#include <string_view>

namespace nerith::shell {

struct Utf8Step {
  char32_t code_point = 0;  // U+FFFD when not well formed
  bool well_formed = false;
  size_t length = 1;  // bytes spanned: the sequence, or the maximal ill-formed subsequence
};

// The code point that starts at `at` (< text.size()).
Utf8Step utf8_next(std::string_view text, size_t at);

// The code point that ends just before `end` (> 0); a lone byte when none ends there.
Utf8Step utf8_previous(std::string_view text, size_t end);

// Every maximal ill-formed subsequence replaced by U+FFFD, everything else kept as it is.
std::string utf8_lossy(std::string_view bytes);

}  // namespace nerith::shell
