// The file-system facility. The grant gives the page some of its command names, but its global
// scope admits no path at all, so every such command could only refuse; it handles none, and a
// call is answered "Command {} not found".
#include "shell/facilities.h"

namespace nerith::shell {

void register_file_system_facility(AppBuilder& builder) {
  add_facility(builder, Facility{"fs", nullptr, [](App&, const std::string&, Invocation&) {
                                   return false;
                                 }});
}

}  // namespace nerith::shell
