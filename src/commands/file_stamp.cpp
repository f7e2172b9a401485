/*
 * Builds a FileStamp using the same refusals that read_file makes first, then resolves the path
 * and takes the size and write time from the resolved path, so every field describes one file.
 * Each filesystem step that fails reports the error with the path as given.
 */
#include "commands/file_stamp.h"

#include <filesystem>
#include <system_error>

#include "commands/document_commands.h"
#include "commands/path_text.h"
#include "shell/path_utf8.h"
#include "shell/system_error.h"

namespace nerith::commands {

Result<FileStamp> file_stamp(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.find('\0') != std::string::npos) return make_error(kNulInPathText);
  if (auto problem = document_path_problem(path)) return make_error(std::move(*problem));
  std::error_code ec;
  // canonical requires the file to exist and follows every link, so two spellings of one file
  // produce equal real_path text.
  const fs::path real = fs::canonical(shell::path_from_utf8(path), ec);
  if (ec) return make_error("resolve the real path of " + path + ": " + ec.message());
  FileStamp stamp;
  stamp.real_path = path_to_lossy_string(real);
  stamp.size = fs::file_size(real, ec);
  if (ec) return make_error("read the size of " + path + ": " + ec.message());
  const fs::file_time_type written = fs::last_write_time(real, ec);
  if (ec) return make_error("read the modification time of " + path + ": " + ec.message());
  // The count is in the file clock's own unit, so the text is only meaningful when compared with
  // other stamps.
  stamp.modified = std::to_string(written.time_since_epoch().count());
  return stamp;
}

Json file_stamp_json(const FileStamp& stamp) {
  return Json{{"realPath", stamp.real_path}, {"size", stamp.size}, {"modified", stamp.modified}};
}

}  // namespace nerith::commands
