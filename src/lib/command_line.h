#pragma once
// What the command line asks of the reader: its version, its usage, or Markdown files to open,
// each made absolute against the folder the launch was made from.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace nerith {

enum class LaunchRequest { open_files, print_version, print_help };

// --version or --help anywhere after the program path (the first of them counts); otherwise the
// launch opens its files.
LaunchRequest launch_request(const std::vector<std::string>& args);

// What the two requests print, each ending in a line break.
std::string version_text();
std::string help_text();

// `path` joined to `folder` when it is relative and the folder absolute, then lexically normal:
// "." parts, ".." parts after a name and doubled separators removed. Links are not followed.
std::string absolute_launch_path(std::string_view path, const std::filesystem::path& folder);

// The Markdown file names among the arguments after the program path, in their order, made
// absolute against `folder`.
std::vector<std::string> launch_documents(const std::vector<std::string>& args,
                                          const std::filesystem::path& folder);

// One line for each argument that names no document the reader can show: a name that is not a
// Markdown file's, a path that does not exist, one that is no regular file. Options (arguments
// beginning with "-") are not looked at.
std::vector<std::string> launch_problems(const std::vector<std::string>& args,
                                         const std::filesystem::path& folder);

}  // namespace nerith
