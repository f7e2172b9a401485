/*
 * Provides text-level helpers over the UTF-8 form of native paths: trimming Unicode white space,
 * choosing a default save name, and reading or replacing an extension. path_extension and
 * path_set_extension both rely on last_component and extension_dot, so they agree on where the
 * extension lies. A path with no named last component has no extension, and path_set_extension
 * returns it unchanged.
 */
#include "commands/path_text.h"

#include "commands/markdown_path.h"
#include "shell/path_utf8.h"
#include "shell/unicode_text.h"
#include "shell/utf8.h"

namespace nerith::commands {
namespace {

bool is_white_space(const shell::Utf8Step& step) {
  return step.well_formed && shell::is_unicode_white_space(step.code_point);
}

// Gives the index of the last separator in [0, end), or npos when there is none.
size_t last_separator_before(const std::string& text, size_t end) {
  while (end > 0) {
    if (shell::is_path_separator(text[end - 1])) return end - 1;
    --end;
  }
  return std::string::npos;
}

// Where the last named component of a native path lies: trailing separators and "." components
// after the first are not names ("notes/" and "notes/." both end in "notes").
struct Component {
  size_t begin = 0;
  size_t end = 0;
};

std::optional<Component> last_component(const std::string& text) {
  size_t end = text.size();
  for (;;) {
    while (end > 0 && shell::is_path_separator(text[end - 1])) --end;
    if (end == 0) return std::nullopt;  // empty, or only a root
    const size_t slash = last_separator_before(text, end);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name(text.data() + begin, end - begin);
    // A "." after a separator is dropped and the search repeats, so "notes/./" backs up to
    // "notes".
    if (name == "." && begin > 0) {
      end = begin;
      continue;
    }
    // A lone leading "." or any ".." component gives no name.
    if (name == "." || name == "..") return std::nullopt;
    return Component{begin, end};
  }
}

// Position of the dot that starts the extension within [begin, end), if any.
std::optional<size_t> extension_dot(const std::string& text, const Component& c) {
  const size_t dot = text.rfind('.', c.end - 1);
  // `dot <= c.begin` rejects a leading dot, so ".env" has no extension while "a.b.md" gives the
  // dot before "md".
  if (dot == std::string::npos || dot <= c.begin) return std::nullopt;
  return dot;
}

}  // namespace

std::string trim_unicode_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const shell::Utf8Step step = shell::utf8_next(text, begin);
    if (!is_white_space(step)) break;
    begin += step.length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Decoding on the suffix from `begin` keeps the backward step from reading into the part
    // already trimmed at the front.
    const shell::Utf8Step step = shell::utf8_previous(text.substr(begin), end - begin);
    if (!is_white_space(step)) break;
    end -= step.length;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string default_save_name(std::string_view suggestion) {
  std::string name = trim_unicode_white_space(suggestion);
  // Input that is empty after trimming gets the fixed default name.
  if (name.empty()) return std::string(kDefaultSaveName);
  // An existing Markdown ending is kept as typed ("a.MD" stays); anything else gets ".md" added,
  // so "Notes" becomes "Notes.md".
  if (is_markdown_path(name)) return name;
  return name + ".md";
}

std::optional<std::string> path_extension(const std::filesystem::path& path) {
  const std::string text = shell::path_to_utf8(path);
  const auto component = last_component(text);
  if (!component) return std::nullopt;
  const auto dot = extension_dot(text, *component);
  if (!dot) return std::nullopt;
  // The text excludes the dot and any trailing separators: "doc.md/" gives "md".
  return text.substr(*dot + 1, component->end - *dot - 1);
}

std::filesystem::path path_set_extension(const std::filesystem::path& path,
                                         std::string_view extension) {
  const std::string text = shell::path_to_utf8(path);
  const auto component = last_component(text);
  if (!component) return path;
  // Cuts at the extension's dot, or at the end of the name when there is none, which also drops
  // trailing separators: ("notes.txt", "md") gives "notes.md", and ("notes/", "md") gives
  // "notes.md".
  std::string result = text.substr(0, extension_dot(text, *component).value_or(component->end));
  if (!extension.empty()) {
    result += '.';
    result += extension;
  }
  return shell::path_from_utf8(result);
}

std::string path_to_lossy_string(const std::filesystem::path& path) {
  // Ill-formed bytes in the native path are replaced, so the result is always valid UTF-8.
  return shell::utf8_lossy(shell::path_to_utf8(path));
}

}  // namespace nerith::commands
