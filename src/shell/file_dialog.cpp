#include "shell/file_dialog.h"

#include "shell/app.h"

namespace nerith::shell {
namespace {

FileDialogBackend& backend_of(const FileDialogRequest& request) {
  return *managed_state_get<DialogState>(*request.app).backend;
}

}  // namespace

FileDialogRequest file_dialog_builder(App& app) { return FileDialogRequest{&app, {}, {}}; }

void add_file_filter(FileDialogRequest& request, std::string name,
                     std::vector<std::string> extensions) {
  request.filters.push_back(FileFilter{std::move(name), std::move(extensions)});
}

void set_dialog_file_name(FileDialogRequest& request, std::string name) {
  request.file_name = std::move(name);
}

std::optional<DialogPath> pick_file_blocking(const FileDialogRequest& request) {
  return backend_of(request).pick_file(request);
}

std::optional<DialogPath> save_file_blocking(const FileDialogRequest& request) {
  return backend_of(request).save_file(request);
}

Result<std::filesystem::path> dialog_path_to_path(const DialogPath& answer) {
  if (const auto* path = std::get_if<std::filesystem::path>(&answer.entry)) return *path;
  return make_error("the chosen file has no local path: " + std::get<std::string>(answer.entry));
}

}  // namespace nerith::shell
