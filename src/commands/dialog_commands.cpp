#include "commands/dialog_commands.h"

namespace nerith::commands {

Result<Json> open_file_dialog(shell::App&) { return make_error("open_file_dialog is not available yet"); }

Result<Json> save_markdown_dialog(shell::App&, const std::string&, const std::string&) {
  return make_error("save_markdown_dialog is not available yet");
}

}  // namespace nerith::commands
