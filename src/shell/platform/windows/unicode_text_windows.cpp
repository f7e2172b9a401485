#include <windows.h>

#include <algorithm>
#include <array>

#include "shell/platform/windows/wide_text.h"
#include "shell/unicode_text.h"

namespace nerith::shell {

// The invariant locale's mapping. It is the simple one: Windows has no full lower-casing, and
// the one character whose full mapping differs in the language-neutral table (U+0130 -> i and a
// combining dot) lower-cases to "i" here.
std::string unicode_lower(std::string_view utf8) {
  const std::wstring wide = windows_platform::to_wide(utf8);
  if (wide.empty()) return {};
  const int size =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                    static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
  std::wstring lowered(static_cast<size_t>(std::max(size, 0)), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, wide.data(),
                static_cast<int>(wide.size()), lowered.data(), size, nullptr, nullptr, 0);
  return windows_platform::to_utf8(lowered);
}

// Windows offers no query for this property; the set is Unicode's PropList.txt, unchanged
// since Unicode 6.3.
bool is_unicode_white_space(char32_t c) {
  static constexpr std::array<char32_t, 25> kWhiteSpace = {
      0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
      0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
      0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  return std::binary_search(kWhiteSpace.begin(), kWhiteSpace.end(), c);
}

}  // namespace nerith::shell
