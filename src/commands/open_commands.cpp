#include "commands/open_commands.h"

#include <sys/stat.h>

#include <algorithm>

#include "commands/name_rules.h"
#include "commands/path_text.h"
#include "shell/system_error.h"

namespace nerith::commands {

bool is_blocked_extension(std::string_view path) {
  auto extension = path_extension(path);
  if (!extension || !is_valid_utf8(*extension)) return false;
  const std::string lowered = ascii_lower(*extension);
  return std::find(BLOCKED_EXTENSIONS.begin(), BLOCKED_EXTENSIONS.end(), lowered) !=
         BLOCKED_EXTENSIONS.end();
}

Status open_with_shell(const std::string& path, shell::Launcher& launcher) {
  Status started = launcher.shell_open_path(path);
  if (!started) return make_error("Windows start failed: " + started.error());
  return {};
}

Status open_local_path(const std::string& path, shell::Launcher& launcher) {
  const std::string trimmed = trim_unicode_white_space(path);
  struct stat info;
  // A NUL ends the path for the system, which would then test and open some other file.
  if (trimmed.find('\0') != std::string::npos || ::stat(trimmed.c_str(), &info) != 0)
    return make_error("path does not exist: " + trimmed);
  // Programs here rarely carry an extension, so a regular file that may be executed is refused
  // like the blocked types: opening it could run it.
  const bool executable_file =
      S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
  if (executable_file || is_blocked_extension(trimmed))
    return make_error("Refused to launch an executable from a document link: " + trimmed +
                      ". Open it from your file manager if you trust it.");
  return open_with_shell(trimmed, launcher);
}

Status open_local_path(const std::string& path) {
  return open_local_path(path, shell::system_launcher());
}

}  // namespace nerith::commands
