#pragma once
// Reading and writing whole documents, and existence tests.

#include <optional>
#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::commands {

// The document's text. A path that is missing (a dangling link included) or names no regular file
// is refused before anything is opened, so a FIFO or a device never holds the read; so is content
// that is not UTF-8 text.
Result<std::string> read_file(const std::string& path);

// Why `path` cannot be read as a document ("path does not exist: {}", "not a regular file: {}"),
// or nothing when it names an existing regular file (or cannot be looked at, which the read then
// reports in the system's words).
std::optional<std::string> document_path_problem(const std::string& path);
Status write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);
bool path_exists(const std::string& path);
Result<Json> translate_selection(const std::string& text, const std::string& context,
                                 const std::string& env_var_name, const std::string& endpoint,
                                 const std::string& model, const std::string& prompt);

}  // namespace nerith::commands
