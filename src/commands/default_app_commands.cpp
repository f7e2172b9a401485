#include "commands/default_app_commands.h"

namespace nerith::commands {

Status open_default_apps_settings(shell::App&) {
  return make_error("open_default_apps_settings is not available yet");
}

}  // namespace nerith::commands
