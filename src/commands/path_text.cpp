#include "commands/path_text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "commands/markdown_path.h"
#include "shell/system_error.h"

namespace nerith::commands {
namespace {

bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

// Where the last named component of a native path lies: trailing separators and "." components
// after the first are not names ("notes/" and "notes/." both end in "notes").
struct Component {
  size_t begin = 0;
  size_t end = 0;
};

std::optional<Component> last_component(const std::string& text) {
  size_t end = text.size();
  for (;;) {
    while (end > 0 && text[end - 1] == '/') --end;
    if (end == 0) return std::nullopt;  // empty, or only a root
    const size_t slash = text.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name(text.data() + begin, end - begin);
    if (name == "." && begin > 0) {
      end = begin;
      continue;
    }
    if (name == "." || name == "..") return std::nullopt;
    return Component{begin, end};
  }
}

// Position of the dot that starts the extension within [begin, end), if any.
std::optional<size_t> extension_dot(const std::string& text, const Component& c) {
  const size_t dot = text.rfind('.', c.end - 1);
  if (dot == std::string::npos || dot <= c.begin) return std::nullopt;
  return dot;
}

}  // namespace

std::string trim_unicode_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (!is_white_space(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(s, begin, previous, c);
    if (!is_white_space(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

std::string default_save_name(std::string_view suggestion) {
  std::string name = trim_unicode_white_space(suggestion);
  if (name.empty()) return std::string(kDefaultSaveName);
  if (is_markdown_path(name)) return name;
  return name + ".md";
}

std::optional<std::string> path_extension(const std::filesystem::path& path) {
  const std::string& text = path.native();
  const auto component = last_component(text);
  if (!component) return std::nullopt;
  const auto dot = extension_dot(text, *component);
  if (!dot) return std::nullopt;
  return text.substr(*dot + 1, component->end - *dot - 1);
}

std::filesystem::path path_set_extension(const std::filesystem::path& path,
                                         std::string_view extension) {
  const std::string& text = path.native();
  const auto component = last_component(text);
  if (!component) return path;
  std::string result = text.substr(0, extension_dot(text, *component).value_or(component->end));
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return result;
}

std::string path_to_lossy_string(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (is_valid_utf8(bytes)) return bytes;
  // ICU substitutes U+FFFD for each maximal ill-formed subsequence.
  std::string text;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
      .toUTF8String(text);
  return text;
}

}  // namespace nerith::commands
