// Stub until the Win32 back end lands: tells the desktop nothing.
#include "shell/association.h"

namespace nerith::shell {

Status notify_association_changed(const std::string&) { return {}; }

}  // namespace nerith::shell
