// Stub until the Win32 back end lands: every dialog answers as if cancelled.
#include "shell/file_dialog.h"

namespace nerith::shell {
namespace {

class NoFileDialogBackend final : public FileDialogBackend {
 public:
  std::optional<DialogPath> pick_file(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<DialogPath> save_file(const FileDialogRequest&) override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<FileDialogBackend> platform_file_dialog_backend() {
  return std::make_shared<NoFileDialogBackend>();
}

}  // namespace nerith::shell
