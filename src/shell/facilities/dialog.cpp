// The dialog facility. Its message command shows a native message box and answers at once, so the
// page's alert does not wait for the user.
#include "shell/desktop.h"
#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"
#include "shell/file_dialog.h"

namespace nerith::shell {
namespace {

void show_message(App& app, Invocation& call) {
  auto message = command_arg_string(call, "message");
  if (!message) return call.reject(message.error());
  MessageBox box{app.context().config.product_name, *message};
  if (const Json* title = facility_arg(call, "title"); title && title->is_string())
    box.title = title->get<std::string>();
  call.resolve(nullptr);
  app_desktop(app).show_message(box);
}

bool handle_dialog(App& app, const std::string& command, Invocation& call) {
  if (command == "message") {
    show_message(app, call);
    return true;
  }
  return false;
}

}  // namespace

void register_dialog_facility(AppBuilder& builder) {
  manage_state(builder, std::make_shared<DialogState>(DialogState{platform_file_dialog_backend()}));
  add_facility(builder, Facility{"dialog", nullptr, handle_dialog, [](App& app) {
                                   managed_state_get<DialogState>(app).pending->cancel_all();
                                 }});
}

}  // namespace nerith::shell
