/*
 * Turns %XX escapes in URI text back into bytes, and escapes every byte outside the unreserved set
 * and slash. Both work one byte at a time and never check whether the bytes form UTF-8.
 */
#include "shell/uri_text.h"

namespace nerith::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the percent sign: in "a%4" (size 3, i = 1), i + 2 is 3,
    // so the whole text is refused rather than passed through.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // hi and lo are each 0..15, so the byte is 0..255: "%2F" gives 2 * 16 + 15 = 47, which is '/'.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string percent_encode_path(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble first, with upper-case digits: byte 0xC3 becomes "%C3". Iterating as unsigned
      // char keeps bytes above 0x7F from shifting as negative values.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace nerith::shell
