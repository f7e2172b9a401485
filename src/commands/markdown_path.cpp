/*
 * Matches a path's ending against MARKDOWN_EXTENSIONS after Unicode lower-casing, so "NOTES.MD"
 * matches and "notes.md.txt" does not.
 */
#include "commands/markdown_path.h"

#include <string>

#include "shell/unicode_text.h"

namespace nerith::commands {

bool is_markdown_path(std::string_view text) {
  const std::string lowered = shell::unicode_lower(text);
  for (auto ext : MARKDOWN_EXTENSIONS)
    if (std::string_view(lowered).ends_with(ext)) return true;
  return false;
}

}  // namespace nerith::commands
