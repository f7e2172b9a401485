/*
 * Interprets the argument vector, whose first element is the program path and is skipped by every
 * function. launch_request looks only at options. launch_documents and launch_problems both filter
 * with commands::is_markdown_path and share absolute_launch_path, so a path that is opened and the
 * same path reported as a problem carry identical text.
 */
#include "lib/command_line.h"

#include "commands/document_commands.h"
#include "commands/markdown_path.h"
#include "context/build_settings.h"
#include "shell/path_utf8.h"

namespace nerith {

// The first of the two options wins, so "nerith --help --version" prints the help; any other
// argument is ignored here.
LaunchRequest launch_request(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--version") return LaunchRequest::print_version;
    if (args[i] == "--help") return LaunchRequest::print_help;
  }
  return LaunchRequest::open_files;
}

std::string version_text() {
  return std::string(build_settings::kProductName) + " " + std::string(build_settings::kVersion) +
         "\n";
}

std::string help_text() {
  return "Usage: nerith [FILE...]\n"
         "Shows each Markdown file (.md, .mdx, .markdown) in a tab of its own, in the order "
         "given.\n"
         "When the reader already runs, its window takes the files.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

// With a non-absolute folder, such as the empty path, a relative argument stays relative but is
// still normalized. "notes/../a.md" with "/home/u" gives "/home/u/a.md".
std::string absolute_launch_path(std::string_view path, const std::filesystem::path& folder) {
  std::filesystem::path p = shell::path_from_utf8(path);
  if (p.is_relative() && folder.is_absolute()) p = folder / p;
  return shell::path_to_utf8(p.lexically_normal());
}

// Argument order is kept, and it becomes the order in which tabs open.
std::vector<std::string> launch_documents(const std::vector<std::string>& args,
                                          const std::filesystem::path& folder) {
  std::vector<std::string> documents;
  for (size_t i = 1; i < args.size(); ++i)
    if (commands::is_markdown_path(args[i]))
      documents.push_back(absolute_launch_path(args[i], folder));
  return documents;
}

// The Markdown test uses the raw argument, while the message shows its absolute form. A Markdown
// name is then checked by document_path_problem, which yields at most one line per argument.
std::vector<std::string> launch_problems(const std::vector<std::string>& args,
                                         const std::filesystem::path& folder) {
  std::vector<std::string> problems;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with("-")) continue;
    const std::string path = absolute_launch_path(args[i], folder);
    if (!commands::is_markdown_path(args[i]))
      problems.push_back(path + " is not a Markdown file");
    else if (auto problem = commands::document_path_problem(path))
      problems.push_back(std::move(*problem));
  }
  return problems;
}

}  // namespace nerith
