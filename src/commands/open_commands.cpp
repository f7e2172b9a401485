#include "commands/open_commands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/name_rules.h"
#include "commands/path_text.h"
#include "shell/path_utf8.h"
#include "shell/system_error.h"

namespace nerith::commands {

bool is_blocked_extension(std::string_view path) {
  auto extension = path_extension(shell::path_from_utf8(path));
  if (!extension || !is_valid_utf8(*extension)) return false;
  const std::string lowered = ascii_lower(*extension);
  return std::find(std::begin(BLOCKED_EXTENSIONS), std::end(BLOCKED_EXTENSIONS), lowered) !=
         std::end(BLOCKED_EXTENSIONS);
}

Status open_with_shell(const std::string& path, shell::Launcher& launcher) {
  Status started = launcher.shell_open_path(path);
  if (!started) return make_error(shell::start_failed_text(started.error()));
  return {};
}

Status open_local_path(const std::string& path, shell::Launcher& launcher) {
  const std::string trimmed = trim_unicode_white_space(path);
  namespace fs = std::filesystem;
  std::error_code ec;
  // A NUL ends the path for the system, which would then test and open some other file.
  const fs::file_status info = trimmed.find('\0') != std::string::npos
                                   ? fs::file_status(fs::file_type::not_found)
                                   : fs::status(shell::path_from_utf8(trimmed), ec);
  if (!fs::exists(info)) return make_error("path does not exist: " + trimmed);
  // Programs here rarely carry an extension, so a regular file that may be executed is refused
  // like the blocked types: opening it could run it.
  constexpr fs::perms kAnyExecute =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const bool executable_file =
      fs::is_regular_file(info) && (info.permissions() & kAnyExecute) != fs::perms::none;
  // The type is the one of the file the system will open, which need not be the one written.
  if (executable_file || is_blocked_extension(trimmed) ||
      is_blocked_extension(shell::path_as_opened(trimmed)))
    return make_error("Refused to launch an executable from a document link: " + trimmed +
                      ". Open it from your file manager if you trust it.");
  return open_with_shell(trimmed, launcher);
}

Status open_local_path(const std::string& path) {
  return open_local_path(path, shell::system_launcher());
}

}  // namespace nerith::commands
