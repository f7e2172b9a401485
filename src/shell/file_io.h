#pragma once
// Whole-file reads and writes that report the system's own error text ("... (os error N)"),
// which the standard streams cannot give.

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace nerith::shell {

Result<std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file or truncates it, then writes `content`; a late write failure (full disk,
// quota) is reported too.
Status write_whole_file(const std::filesystem::path& path, std::string_view content);

}  // namespace nerith::shell
