#include <gio/gio.h>

#include "shell/launcher.h"
#include "shell/platform/linux/gobject_ptr.h"

namespace nerith::shell {
namespace {

class GioLauncher final : public Launcher {
 public:
  Status shell_open_path(const std::string& path) override {
    GPtr<GFile> file(g_file_new_for_path(path.c_str()));
    g_autoptr(GError) error = nullptr;
    // The handler for the file's content type; for a folder that is the file manager.
    GPtr<GAppInfo> handler(g_file_query_default_handler(file.get(), nullptr, &error));
    if (!handler) return make_error(error->message);
    // GIO expands the entry's %f or %u into a single argument of its own and spawns the
    // program directly; the path it passes is absolute, so it cannot be read as an option.
    GList files = {file.get(), nullptr, nullptr};
    if (!g_app_info_launch(handler.get(), &files, nullptr, &error))
      return make_error(error->message);
    return {};
  }
};

}  // namespace

std::string path_as_opened(const std::string& path) { return path; }

std::string start_failed_text(const std::string& system_message) {
  return "Opening with the default application failed: " + system_message;
}

Launcher& system_launcher() {
  static GioLauncher launcher;
  return launcher;
}

}  // namespace nerith::shell
