#include "commands/markdown_path.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace nerith::commands {

bool is_markdown_path(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale gives the full, language-neutral lower-case mapping (KELVIN SIGN -> k).
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  for (auto ext : MARKDOWN_EXTENSIONS)
    if (std::string_view(lowered).ends_with(ext)) return true;
  return false;
}

}  // namespace nerith::commands
