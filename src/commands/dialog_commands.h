#pragma once
// The open and save dialogs.

#include <string>

#include "shell/app.h"
#include "shell/json.h"
#include "shell/result.h"

namespace nerith::commands {

// OpenedFile {path, content}, or null when cancelled.
Result<Json> open_file_dialog(shell::App& app);
// SavedFile {path}, or null when cancelled.
Result<Json> save_markdown_dialog(shell::App& app, const std::string& suggested_name,
                                  const std::string& content);

}  // namespace nerith::commands
