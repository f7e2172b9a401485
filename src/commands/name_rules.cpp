/*
 * Provides ICU-based helpers for UTF-8 names: trimming Unicode white space at both ends, ASCII
 * lower-casing, taking the extension of a slash-separated path, and rewriting ill-formed UTF-8.
 * Each works on bytes and returns a new string, leaving its input unchanged.
 */
#include "commands/name_rules.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace nerith::commands {

std::string trim_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < n) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, n, c);
    // U8_NEXT yields a negative code point for ill-formed bytes; trimming stops there, so such
    // bytes are kept.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = n;
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    // Steps back one code point without crossing `begin`, so the two trims never overlap.
    U8_PREV(s, begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

std::optional<std::string> path_extension(std::string_view path) {
  std::string_view last;
  size_t pos = 0;
  // `<=` lets the text after the final slash be examined; for "a/b.md/" that text is empty, so
  // `last` stays "b.md".
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view component = path.substr(pos, slash - pos);
    // Empty and "." components are skipped, so "x/." has "x" as its last name.
    if (!component.empty() && component != ".") last = component;
    pos = slash + 1;
  }
  if (last.empty() || last == "..") return std::nullopt;
  size_t dot = last.rfind('.');
  // A dot at position 0 marks a hidden name such as ".bashrc", which has no extension; "a.tar.gz"
  // gives "gz".
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return std::string(last.substr(dot + 1));
}

std::string path_to_lossy_string(std::string_view path) {
  // fromUTF8 substitutes U+FFFD for each ill-formed sequence.
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(path.data(), static_cast<int32_t>(path.size())));
  std::string text;
  unicode.toUTF8String(text);
  return text;
}

}  // namespace nerith::commands
