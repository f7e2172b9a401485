#include "shell/facilities.h"

namespace nerith::shell {

void register_settings_store(AppBuilder& builder) {
  add_facility(builder, Facility{"store", nullptr, [](App&, const std::string&, Invocation&) {
                                   return false;
                                 }});
}

}  // namespace nerith::shell
