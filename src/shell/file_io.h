#pragma once
// Whole-file reads and writes that report the system's own error text ("... (os error N)"),
// which the standard streams cannot give.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace nerith::shell {

Result<std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file or truncates it, then writes `content`; a late write failure (full disk,
// quota) is reported too.
Status write_whole_file(const std::filesystem::path& path, std::string_view content);

// Up to `max_bytes` from the start of a regular file, for telling its kind by its first bytes.
// Paths of any length and in any script work on every system.
struct FileHead {
  enum class Outcome { Read, Missing, NotAFile, Unreadable };
  Outcome outcome = Outcome::Read;
  std::string bytes;
};
FileHead read_file_head(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace nerith::shell
