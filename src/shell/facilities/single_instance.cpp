#include "shell/facilities.h"

namespace nerith::shell {

void register_single_instance_guard(AppBuilder& builder, SecondInstanceCallback callback) {
  (void)callback;
  add_facility(builder, Facility{"single-instance", nullptr, nullptr});
}

}  // namespace nerith::shell
