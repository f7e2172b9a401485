#include "shell/facilities.h"

namespace nerith::shell {

void register_file_system_facility(AppBuilder& builder) {
  add_facility(builder, Facility{"fs", nullptr,
                                 [](App&, const std::string&, Invocation&) { return false; }});
}

}  // namespace nerith::shell
