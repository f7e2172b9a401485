#include "shell/single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/facilities.h"
#include "shell/launch_options.h"
#include "shell/path_utf8.h"
#include "shell/window.h"

namespace nerith::shell {
namespace {

// The later launch's permission to raise a window holds while its hand-over is handled, and for
// nothing after.
void handle_hand_over(App& app, const SecondInstanceCallback& callback, HandOver h) {
  for (const auto& window : app.windows()) window->set_activation_token(h.activation_token);
  callback(app, std::move(h.args), std::move(h.cwd));
  for (const auto& window : app.windows()) window->set_activation_token({});
}

}  // namespace

void register_single_instance_guard(AppBuilder& builder, SecondInstanceCallback callback) {
  auto start = [callback = std::move(callback)](App& app) -> Status {
    std::error_code ec;
    HandOver mine{path_to_utf8(std::filesystem::current_path(ec)), launch_args(), {}};
    auto claimed = claim_instance(instance_folder(app.context().config.identifier), mine);
    if (!claimed) {
      // A reader without the guard is better than none: this launch simply gets its own window.
      std::fprintf(stderr, "single-instance guard: %s; running without it\n",
                   claimed.error().c_str());
      return {};
    }
    if (std::holds_alternative<HandedOver>(*claimed)) std::exit(0);
    auto listener = std::move(std::get<0>(*claimed));
    listener->start(
        [&app, callback](HandOver h) { handle_hand_over(app, callback, std::move(h)); });
    app.facility_data("single-instance") = std::shared_ptr<InstanceListener>(std::move(listener));
    return {};
  };
  add_facility(builder, Facility{"single-instance", std::move(start), nullptr});
}

}  // namespace nerith::shell
