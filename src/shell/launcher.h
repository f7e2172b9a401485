#pragma once
// Opening a file or folder with the program the user registered for its type, the way a double
// click in the file manager does.

#include <string>

#include "shell/result.h"

namespace nerith::shell {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the registered program with `path` as one argument (no command interpreter) and
  // returns once the start was requested, without waiting for the program. The error is the
  // system's own text.
  virtual Status shell_open_path(const std::string& path) = 0;
};

// The name the system opens for `path`. Windows drops the dots and blanks that end a name, so
// "tool.exe." opens tool.exe; elsewhere names are taken as written.
std::string path_as_opened(const std::string& path);

// How this platform words a failed start, the system's message in it: "Windows start failed: {}"
// on Windows, the desktop's own wording elsewhere.
std::string start_failed_text(const std::string& system_message);

// The platform's launcher; lives as long as the process.
Launcher& system_launcher();

}  // namespace nerith::shell
