/*
 * Decodes UTF-8 one sequence at a time from a table of each lead byte's length and allowed second
 * bytes. Stepping backwards retries forward decoding from one to four bytes earlier. The lossy
 * repair walks forward, copying well-formed sequences and writing U+FFFD once for each ill-formed
 * run.
 */
#include "shell/utf8.h"

#include "shell/system_error.h"

namespace nerith::shell {
namespace {

// The byte range that may follow a lead byte as its second byte, and the sequence's length;
// length 0 for a byte that cannot start a sequence.
struct Lead {
  size_t length;
  unsigned char low;
  unsigned char high;
};

Lead lead_of(unsigned char c) {
  if (c < 0x80) return {1, 0, 0};
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  // The narrowed second-byte ranges shut out overlong forms after E0 and F0, surrogates after ED,
  // and values past U+10FFFF after F4. C0, C1 and F5..FF fall through and start nothing.
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Utf8Step utf8_next(std::string_view text, size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const Lead lead = lead_of(s[at]);
  if (lead.length == 1) return {s[at], true, 1};
  if (lead.length == 0) return {kReplacement, false, 1};
  // Keeps only the lead's payload bits: for length 3, 0xFF >> 4 is 0x0F, so E2 contributes 2.
  char32_t c = s[at] & (0xFF >> (lead.length + 1));
  size_t i = 1;
  for (; i < lead.length && at + i < text.size(); ++i) {
    const unsigned char b = s[at + i];
    const bool fits = i == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
    if (!fits) break;
    c = (c << 6) | (b & 0x3F);
  }
  // A run cut short by a bad byte or by the end of the text spans only the bytes read so far. E2
  // 82 followed by 'A' gives one U+FFFD of length 2, and the next step starts at 'A'.
  if (i < lead.length) return {kReplacement, false, i};
  return {c, true, lead.length};
}

Utf8Step utf8_previous(std::string_view text, size_t end) {
  for (size_t back = 1; back <= 4 && back <= end; ++back) {
    const Utf8Step step = utf8_next(text, end - back);
    // Only a well-formed sequence that ends exactly at `end` counts, so a trailing byte is never
    // taken as a shorter sequence.
    if (step.well_formed && step.length == back) return step;
  }
  return {kReplacement, false, 1};
}

std::string utf8_lossy(std::string_view bytes) {
  // Valid input is returned as it is, without the per-step walk.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 8);
  for (size_t at = 0; at < bytes.size();) {
    const Utf8Step step = utf8_next(bytes, at);
    if (step.well_formed)
      text.append(bytes.substr(at, step.length));
    else
      text += "\xEF\xBF\xBD";
    at += step.length;
  }
  return text;
}

}  // namespace nerith::shell
