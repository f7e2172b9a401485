#pragma once
// Reading and writing whole documents, and existence tests.

#include <string>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::commands {

Result<std::string> read_file(const std::string& path);
Status write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);
bool path_exists(const std::string& path);
Result<Json> translate_selection(const std::string& text, const std::string& context,
                                 const std::string& env_var_name, const std::string& endpoint,
                                 const std::string& model, const std::string& prompt);

}  // namespace nerith::commands
