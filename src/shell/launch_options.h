#pragma once
// Options the shell itself takes from the command line, removed before the program sees them.

#include <string>
#include <vector>

namespace nerith::shell {

// Removes the shell's own options from args (program path first) and records them. Only builds
// with automation compiled in know --automation; elsewhere it stays an ordinary argument.
void take_shell_options(std::vector<std::string>& args);

bool automation_requested();

// The process arguments as the program sees them (after take_shell_options), program path first.
const std::vector<std::string>& launch_args();

}  // namespace nerith::shell
