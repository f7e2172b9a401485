#pragma once
// Registering the program as the current user's handler for Markdown files.

#include <functional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/registry.h"
#include "shell/result.h"

namespace nerith::commands {

inline constexpr std::string_view MARKDOWN_PROG_ID = "Nerith.Markdown";

// Told the registered program's path once every key and value is written; its failure is the
// command's reply.
using AssociationNotifier = std::function<Status(const std::string& exe_path)>;

// Writes the registration into `registry`; the first failing step ends it with that step's
// error, keeping what was written before.
Status register_default_app(shell::Registry& registry, const AssociationNotifier& notify);

// The current user's registration, made effective for the desktop.
Status open_default_apps_settings(shell::App& app);

}  // namespace nerith::commands
