#pragma once
// Telling the desktop that the current user's file associations changed.

#include <string>

#include "shell/result.h"

namespace nerith::shell {

// Makes the registration of `exe_path` as the Markdown handler take effect for the desktop.
// Fails with the step and its cause where the desktop's own records could not be changed, or
// when afterwards the program is still not what the desktop opens Markdown files with; a
// desktop that keeps no such records of its own (Windows reads the registry) reports success.
Status notify_association_changed(const std::string& exe_path);

}  // namespace nerith::shell
