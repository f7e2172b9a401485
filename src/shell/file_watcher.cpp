#include "shell/file_watcher.h"

namespace nerith::shell {

std::string watcher_error_text(const WatchError& error) {
  std::string text = error.message;
  if (error.paths.empty()) return text;
  text += " about [";
  for (size_t i = 0; i < error.paths.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    // UTF-8: a POSIX path's own bytes, a wide path converted.
    for (char8_t c : error.paths[i].u8string()) {
      if (c == u8'\\') text += '\\';
      text += static_cast<char>(c);
    }
    text += '"';
  }
  text += ']';
  return text;
}

}  // namespace nerith::shell
