#pragma once
// Error texts in the program's one form for system errors.

#include <string>

namespace nerith {

// "<the system's message for the code> (os error <code>)"
std::string os_error_text(int code);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

inline constexpr const char* kNulInPathText = "path must not contain NUL characters";

}  // namespace nerith
