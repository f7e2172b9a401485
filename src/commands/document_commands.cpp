/*
 * Reads and writes whole documents through paths given as UTF-8 text, and refuses any path that
 * contains a NUL byte before it reaches the system. read_file first checks the path with
 * document_path_problem, then reads it, and then requires valid UTF-8 with no NUL bytes. The
 * existence tests answer false on any error rather than failing.
 */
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

std::optional<std::string> document_path_problem(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // status follows symbolic links, so a dangling link reports not_found here.
  const fs::file_status info = fs::status(shell::path_from_utf8(path), ec);
  if (info.type() == fs::file_type::not_found) return "path does not exist: " + path;
  // Any other lookup error yields no problem, so the read that follows reports it in the system's
  // words.
  if (ec || fs::is_regular_file(info)) return std::nullopt;
  return "not a regular file: " + path;
}

Result<std::string> read_file(const std::string& path) {
  if (has_nul(path)) return make_error(kNulInPathText);
  if (auto problem = document_path_problem(path)) return make_error(std::move(*problem));
  auto text = shell::read_whole_file(shell::path_from_utf8(path));
  if (!text) return text;
  // UTF-8 is checked first; a NUL byte is valid UTF-8 and needs the separate test below.
  if (!is_valid_utf8(*text)) return make_error("not valid UTF-8: " + path);
  // Valid UTF-8 all the same, but no text: a NUL byte is where binary content shows.
  if (text->find('\0') != std::string::npos) return make_error("not a text file: " + path);
  return text;
}

Status write_file(const std::string& path, const std::string& content) {
  if (has_nul(path)) return make_error(kNulInPathText);
  return shell::write_whole_file(shell::path_from_utf8(path), content);
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // The error_code overload does not throw; any error gives false.
  return !has_nul(path) && std::filesystem::is_regular_file(shell::path_from_utf8(path), ec);
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return !has_nul(path) && std::filesystem::exists(shell::path_from_utf8(path), ec);
}

Result<Json> translate_selection(const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&) {
  // Every argument is ignored and the call always fails with this message.
  return make_error("Translation is available in Nerith Pro.");
}

}  // namespace nerith::commands
