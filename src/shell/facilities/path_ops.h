#pragma once
// The path facility's operations. They work on the text alone (only `resolve` reads the working
// folder) and never look at the file system, so a path that does not exist is handled like any.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace nerith::shell::path_ops {

// "." and ".." folded, repeated and trailing separators dropped; "" and "a/.." give ".".
std::string normalize(std::string_view path);

// The pieces applied from left to right onto `cwd` (an absolute piece starts afresh), normalised.
std::string resolve(const std::vector<std::string>& pieces, const std::filesystem::path& cwd);

// The parent folder; a single relative name gives "."; fails at a root and for "".
Result<std::string> dirname(std::string_view path);

// The last component, without `ext` when the name ends with it; fails at a root and for "." and
// "..".
Result<std::string> basename(std::string_view path, std::optional<std::string_view> ext);

// The text after the last dot of the last component ("" for a name ending in a dot); fails when
// there is none: no dot, only a leading dot, "..", a root.
Result<std::string> extname(std::string_view path);

// The pieces joined with the separator, normalised; no pieces give ".".
std::string join(const std::vector<std::string>& pieces);

bool is_absolute(std::string_view path);

}  // namespace nerith::shell::path_ops
