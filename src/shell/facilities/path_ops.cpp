/*
 * Implements the path facility's operations on text alone, converting between UTF-8 and
 * std::filesystem::path and using only its lexical functions. without_trailing_separators is the
 * shared first step, and last_name builds on it for basename and extname, refusing roots, "." and
 * "..". normalize is also the last step of resolve and join.
 */
#include "shell/facilities/path_ops.h"

#include "shell/path_utf8.h"

namespace nerith::shell::path_ops {
namespace fs = std::filesystem;

namespace {

// The path with trailing separators removed, a root staying whole.
fs::path without_trailing_separators(std::string_view text) {
  fs::path path = path_from_utf8(text);
  // Each pass drops one trailing separator: "a/b/" has no filename, so its parent "a/b" is taken,
  // while "/" has no relative part and stays whole.
  while (!path.empty() && !path.has_filename() && path.has_relative_path())
    path = path.parent_path();
  return path;
}

// The last component when it is a real name (not a root, "." or "..").
std::optional<std::string> last_name(std::string_view text) {
  fs::path path = without_trailing_separators(text);
  if (!path.has_relative_path()) return std::nullopt;
  std::string name = path_to_utf8(path.filename());
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

std::string normalize(std::string_view text) {
  fs::path normal = path_from_utf8(text).lexically_normal();
  // lexically_normal can leave a trailing separator ("a/b/.." gives "a/"), so it is stripped
  // again, and an empty result becomes ".".
  normal = without_trailing_separators(path_to_utf8(normal));
  return normal.empty() ? std::string(".") : path_to_utf8(normal);
}

std::string resolve(const std::vector<std::string>& pieces, const fs::path& cwd) {
  fs::path result = cwd;
  for (const auto& piece : pieces)
    if (!piece.empty()) result /= path_from_utf8(piece);  // an absolute piece replaces the rest
  return normalize(path_to_utf8(result));
}

Result<std::string> dirname(std::string_view text) {
  fs::path path = without_trailing_separators(text);
  // "/" and "" have no relative part and fail here; "a" has an empty parent and gives ".".
  if (!path.has_relative_path()) return make_error("path has no parent: " + std::string(text));
  fs::path parent = path.parent_path();
  return parent.empty() ? std::string(".") : path_to_utf8(parent);
}

Result<std::string> basename(std::string_view text, std::optional<std::string_view> ext) {
  auto name = last_name(text);
  if (!name) return make_error("path has no file name: " + std::string(text));
  // "a.tar.gz" with ".gz" gives "a.tar", but a name equal to the extension, such as ".gz", is kept
  // whole because it must be strictly longer.
  if (ext && !ext->empty() && name->size() > ext->size() && name->ends_with(*ext))
    name->resize(name->size() - ext->size());
  return *name;
}

Result<std::string> extname(std::string_view text) {
  auto name = last_name(text);
  size_t dot = name ? name->rfind('.') : std::string::npos;
  // dot == 0 refuses ".bashrc"; "a." has its dot at 1 and gives "".
  if (dot == std::string::npos || dot == 0)
    return make_error("path has no extension: " + std::string(text));
  return name->substr(dot + 1);
}

std::string join(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const auto& piece : pieces) {
    if (piece.empty()) continue;
    // Unlike resolve, an absolute later piece does not start afresh: on POSIX, {"a", "/b"} becomes
    // "a//b", which normalises to "a/b".
    if (!joined.empty()) joined += fs::path::preferred_separator;
    joined += piece;
  }
  return normalize(joined);
}

bool is_absolute(std::string_view text) { return path_from_utf8(text).is_absolute(); }

}  // namespace nerith::shell::path_ops
