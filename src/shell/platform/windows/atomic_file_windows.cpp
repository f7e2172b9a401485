// Stub until the Win32 back end lands: refuses every replacement.
#include "shell/atomic_file.h"

namespace nerith::shell {

Status replace_file_atomically(const std::filesystem::path&, std::string_view,
                               const std::function<void()>&) {
  return make_error("atomic replacement is not built for Windows yet");
}

}  // namespace nerith::shell
