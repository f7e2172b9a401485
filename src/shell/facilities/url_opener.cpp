#include "shell/facilities.h"

namespace nerith::shell {

void register_url_opener(AppBuilder& builder) {
  add_facility(builder, Facility{"opener", nullptr, [](App&, const std::string&, Invocation&) {
                                   return false;
                                 }});
}

}  // namespace nerith::shell
