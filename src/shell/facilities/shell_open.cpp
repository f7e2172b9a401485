#include "shell/facilities.h"

namespace nerith::shell {

void register_shell_facility(AppBuilder& builder) {
  add_facility(builder, Facility{"shell", nullptr, [](App&, const std::string&, Invocation&) {
                                   return false;
                                 }});
}

}  // namespace nerith::shell
