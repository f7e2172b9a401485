// Stub until the Win32 back end lands: the roaming application data folder from the
// environment.
#include <cstdlib>

#include "shell/path_utf8.h"
#include "shell/user_data_folder.h"

namespace nerith::shell {

std::filesystem::path user_data_folder() {
  const char* appdata = std::getenv("APPDATA");
  return path_from_utf8(appdata ? appdata : ".");
}

}  // namespace nerith::shell
