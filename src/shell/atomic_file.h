#pragma once
// Replacing a file's content so that a crash or a full disk part-way never leaves it truncated:
// the new content is written beside it, flushed to disk and renamed over it.

#include <filesystem>
#include <functional>
#include <string_view>

#include "shell/result.h"

namespace nerith::shell {

// Creates the file's folder when missing. `before_rename` runs once the new content is on disk
// and before it replaces the file (tests stop the process there).
Status replace_file_atomically(const std::filesystem::path& file, std::string_view content,
                               const std::function<void()>& before_rename = {});

}  // namespace nerith::shell
