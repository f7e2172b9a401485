#pragma once
// The Windows executable is a window program, which the system starts without a console.

namespace nerith::windows_platform {

// When the process was given no error stream of its own (started from a console, not
// redirected), the standard error stream goes to the console of the process that started it;
// otherwise nothing changes.
void attach_parent_console();

}  // namespace nerith::windows_platform
