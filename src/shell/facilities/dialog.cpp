#include "shell/facilities.h"
#include "shell/file_dialog.h"

namespace nerith::shell {

void register_dialog_facility(AppBuilder& builder) {
  manage_state(builder, std::make_shared<DialogState>(DialogState{platform_file_dialog_backend()}));
  add_facility(builder, Facility{"dialog", nullptr,
                                 [](App&, const std::string&, Invocation&) { return false; }});
}

}  // namespace nerith::shell
