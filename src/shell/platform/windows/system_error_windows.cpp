// Stub until the Win32 back end lands: the code without the system's message.
#include <string>

#include "shell/system_error.h"

namespace nerith {

std::string os_error_text(int code) {
  return "system error (os error " + std::to_string(code) + ")";
}

}  // namespace nerith
