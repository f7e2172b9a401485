#include "commands/open_commands.h"

namespace nerith::commands {

Status open_local_path(const std::string&) { return make_error("open_local_path is not available yet"); }

}  // namespace nerith::commands
