/*
 * Formats a watcher error as one line: the message, then any paths as quoted UTF-8 with each
 * backslash doubled, so C:\a becomes "C:\\a".
 */
#include "shell/file_watcher.h"

#include "shell/path_utf8.h"

namespace nerith::shell {

std::string watcher_error_text(const WatchError& error) {
  std::string text = error.message;
  if (error.paths.empty()) return text;
  text += " about [";
  for (size_t i = 0; i < error.paths.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    for (char c : path_to_utf8(error.paths[i])) {
      if (c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  text += ']';
  return text;
}

}  // namespace nerith::shell
