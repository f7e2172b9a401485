#pragma once
// Opening local paths with the programs registered for them.

#include <string>

#include "shell/result.h"

namespace nerith::commands {

Status open_local_path(const std::string& path);

}  // namespace nerith::commands
