#pragma once
// The dialog facility's file dialogs: a request is built on a worker, shown by the platform's
// back end, and answered with the chosen entry or nothing when the user cancels. The back end is
// the facility's managed state, so tests can put a scripted one in its place.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/result.h"

namespace nerith::shell {

class App;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

// One dialog to show. It has no owner window, title or start folder.
struct FileDialogRequest {
  App* app = nullptr;
  std::vector<FileFilter> filters;
  std::optional<std::string> file_name;  // preset name of a save dialog
};

// What a dialog answered: a local path, or the address of a file that has no local path.
struct DialogPath {
  std::variant<std::filesystem::path, std::string> entry;
};

class FileDialogBackend {
 public:
  virtual ~FileDialogBackend() = default;
  // Show the dialog and block the calling thread until it closes; nothing when cancelled.
  // Called on a worker, never on the main thread.
  virtual std::optional<DialogPath> pick_file(const FileDialogRequest& request) = 0;
  virtual std::optional<DialogPath> save_file(const FileDialogRequest& request) = 0;
};

// Managed state of the dialog facility.
struct DialogState {
  std::shared_ptr<FileDialogBackend> backend;
};

// The back end that shows this platform's own file chooser.
std::shared_ptr<FileDialogBackend> platform_file_dialog_backend();

FileDialogRequest file_dialog_builder(App& app);
void add_file_filter(FileDialogRequest& request, std::string name,
                     std::vector<std::string> extensions);
void set_dialog_file_name(FileDialogRequest& request, std::string name);
std::optional<DialogPath> pick_file_blocking(const FileDialogRequest& request);
std::optional<DialogPath> save_file_blocking(const FileDialogRequest& request);
Result<std::filesystem::path> dialog_path_to_path(const DialogPath& answer);

}  // namespace nerith::shell
