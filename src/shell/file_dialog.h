#pragma once
// The dialog facility's file dialogs: a request is built on a worker, shown by the platform's
// back end, and answered with the chosen entry or nothing when the user cancels. The back end is
// the facility's managed state, so tests can put a scripted one in its place.

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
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

// One shown dialog's answer on its way to the thread that waits for it; the first answer counts.
class DialogAnswer {
 public:
  void give(std::optional<DialogPath> answer);
  bool given() const;
  std::optional<DialogPath> wait();

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<std::optional<DialogPath>> answer_;
};

// The answers that open dialogs still owe. Once the event loop has ended no dialog can answer,
// so every open one and every later one answers "cancelled" (nothing), and nobody waits for ever.
class PendingDialogs {
 public:
  std::shared_ptr<DialogAnswer> open();
  void cancel_all();

 private:
  std::mutex mutex_;
  bool closed_ = false;
  std::vector<std::weak_ptr<DialogAnswer>> open_;
};

// Managed state of the dialog facility.
struct DialogState {
  std::shared_ptr<FileDialogBackend> backend;
  std::shared_ptr<PendingDialogs> pending = std::make_shared<PendingDialogs>();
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
