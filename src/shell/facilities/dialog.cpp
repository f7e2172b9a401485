#include "shell/facilities.h"

namespace nerith::shell {

void register_dialog_facility(AppBuilder& builder) {
  add_facility(builder, Facility{"dialog", nullptr, [](App&, const std::string&, Invocation&) {
                                   return false;
                                 }});
}

}  // namespace nerith::shell
