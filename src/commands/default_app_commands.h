#pragma once
// Registering the program as the current user's handler for Markdown files.

#include "shell/app.h"
#include "shell/result.h"

namespace nerith::commands {

Status open_default_apps_settings(shell::App& app);

}  // namespace nerith::commands
