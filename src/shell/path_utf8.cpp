/*
 * Converts between filesystem paths and UTF-8 text, choosing the branch at compile time from the
 * path's native character type. Narrow strings pass through unchanged. Wide strings go through
 * hand-written UTF-16 conversions that turn unpaired surrogates and ill-formed bytes into U+FFFD
 * instead of failing.
 */
#include "shell/path_utf8.h"

#include <type_traits>

#include "shell/utf8.h"

namespace nerith::shell {
namespace {

// Encodes one code point in one to four bytes, chosen by its range; for example U+00E9 is below
// 0x800 and becomes 0xC3 0xA9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The standard conversion refuses unpaired surrogates, which Windows file names may hold.
[[maybe_unused]] std::string utf16_to_utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast through char16_t keeps each unit unsigned and within 16 bits before it is widened.
    const char32_t unit = static_cast<char16_t>(text[i]);
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < text.size()) {
      const char32_t next = static_cast<char16_t>(text[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // A high unit and the low unit after it combine; for example 0xD83D 0xDE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high unit with no low unit after it, or a lone low unit, becomes U+FFFD.
    append_utf8(out, high || low ? char32_t{0xFFFD} : unit);
  }
  return out;
}

// The standard conversion throws on ill-formed UTF-8; such bytes become U+FFFD here.
[[maybe_unused]] std::wstring utf8_to_utf16(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Utf8Step step = utf8_next(text, at);
    // The loop advances only by step.length, so it needs utf8_next to consume at least one byte
    // per step.
    at += step.length;
    if (step.code_point < 0x10000) {
      out += static_cast<wchar_t>(step.code_point);
    } else {
      // Code points above U+FFFF split into a surrogate pair, the reverse of the combination in
      // utf16_to_utf8.
      out += static_cast<wchar_t>(0xD800 + ((step.code_point - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((step.code_point - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// A template, so that only the branch of this system's character type is compiled.
template <class Char>
std::string native_to_utf8(const std::basic_string<Char>& native) {
  if constexpr (std::is_same_v<Char, char>) {
    return native;
  } else {
    return utf16_to_utf8(native);
  }
}

template <class Char>
std::basic_string<Char> utf8_to_native(std::string_view text) {
  if constexpr (std::is_same_v<Char, char>) {
    return std::string(text);
  } else {
    return utf8_to_utf16(text);
  }
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(utf8_to_native<std::filesystem::path::value_type>(text));
}

std::string path_to_utf8(const std::filesystem::path& path) {
  return native_to_utf8(path.native());
}

}  // namespace nerith::shell
