#pragma once
// Finding a file or folder by name under given roots.

#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace nerith::commands {

Result<std::optional<std::string>> find_path_by_name(const std::vector<std::string>& roots,
                                                     const std::string& name);

}  // namespace nerith::commands
