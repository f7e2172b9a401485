#include "commands/document_commands.h"

#include <filesystem>
#include <system_error>

#include "shell/file_io.h"
#include "shell/path_utf8.h"
#include "shell/system_error.h"

namespace nerith::commands {
namespace {

bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

}  // namespace

Result<std::string> read_file(const std::string& path) {
  if (has_nul(path)) return make_error(kNulInPathText);
  auto text = shell::read_whole_file(shell::path_from_utf8(path));
  if (!text) return text;
  if (!is_valid_utf8(*text)) return make_error("stream did not contain valid UTF-8");
  return text;
}

Status write_file(const std::string& path, const std::string& content) {
  if (has_nul(path)) return make_error(kNulInPathText);
  return shell::write_whole_file(shell::path_from_utf8(path), content);
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !has_nul(path) && std::filesystem::is_regular_file(shell::path_from_utf8(path), ec);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return !has_nul(path) && std::filesystem::exists(shell::path_from_utf8(path), ec);
}

Result<Json> translate_selection(const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&) {
  return make_error("Translation is available in Nerith Pro.");
}

}  // namespace nerith::commands
