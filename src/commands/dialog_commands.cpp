#include "commands/dialog_commands.h"

#include "commands/document_commands.h"
#include "commands/markdown_path.h"
#include "commands/path_text.h"
#include "shell/file_dialog.h"
#include "shell/path_utf8.h"

namespace nerith::commands {
namespace {

// A request carrying the one Markdown filter both dialogs show.
shell::FileDialogRequest markdown_request(shell::App& app) {
  auto request = shell::file_dialog_builder(app);
  std::vector<std::string> extensions;
  for (auto ending : MARKDOWN_EXTENSIONS) extensions.emplace_back(ending.substr(1));
  shell::add_file_filter(request, "Markdown", std::move(extensions));
  return request;
}

}  // namespace

Result<Json> open_file_dialog(shell::App& app) {
  const auto picked = shell::pick_file_blocking(markdown_request(app));
  if (!picked) return Json(nullptr);
  auto path = shell::dialog_path_to_path(*picked);
  if (!path) return make_error("resolve picked path: " + path.error());
  // The page gets the text form of the path, so the file is read through that same text.
  std::string path_text = path_to_lossy_string(*path);
  auto content = read_file(path_text);
  if (!content) {
    // The reader's own reasons name the path already; the system's texts do not.
    if (content.error().ends_with(": " + path_text)) return make_error(content.error());
    return make_error("read " + path_text + ": " + content.error());
  }
  return Json{{"path", std::move(path_text)}, {"content", std::move(*content)}};
}

Result<Json> save_markdown_dialog(shell::App& app, const std::string& suggested_name,
                                  const std::string& content) {
  auto request = markdown_request(app);
  shell::set_dialog_file_name(request, default_save_name(suggested_name));
  const auto chosen = shell::save_file_blocking(request);
  if (!chosen) return Json(nullptr);
  auto path = shell::dialog_path_to_path(*chosen);
  if (!path) return make_error("save path: " + path.error());
  std::filesystem::path target = *path;
  if (!path_extension(target)) target = path_set_extension(target, "md");
  if (auto written = write_file(shell::path_to_utf8(target), content); !written)
    return make_error("write saved markdown: " + written.error());
  return Json{{"path", path_to_lossy_string(target)}};
}

}  // namespace nerith::commands
