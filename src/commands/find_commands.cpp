#include "commands/find_commands.h"

namespace nerith::commands {

Result<std::optional<std::string>> find_path_by_name(const std::vector<std::string>&,
                                                     const std::string&) {
  return make_error("find_path_by_name is not available yet");
}

}  // namespace nerith::commands
