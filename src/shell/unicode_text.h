#pragma once
// The Unicode rules that need the character database: full lower-casing and the White_Space
// property. Each platform takes them from its own library.

#include <string>
#include <string_view>

namespace nerith::shell {

// The language-neutral full lower-case mapping of UTF-8 text (KELVIN SIGN -> k); ill-formed
// bytes come out as U+FFFD.
std::string unicode_lower(std::string_view utf8);

// True for a code point with the White_Space property.
bool is_unicode_white_space(char32_t c);

}  // namespace nerith::shell
