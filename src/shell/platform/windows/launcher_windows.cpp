// Stub until the Win32 back end lands: refuses every launch.
#include "shell/launcher.h"

namespace nerith::shell {
namespace {

class NoLauncher final : public Launcher {
 public:
  Status shell_open_path(const std::string&) override {
    return make_error("opening paths is not built for Windows yet");
  }
};

}  // namespace

Launcher& system_launcher() {
  static NoLauncher launcher;
  return launcher;
}

}  // namespace nerith::shell
