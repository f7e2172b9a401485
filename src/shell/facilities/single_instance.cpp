#include "shell/single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/facilities.h"
#include "shell/launch_options.h"
#include "shell/path_utf8.h"

namespace nerith::shell {

void register_single_instance_guard(AppBuilder& builder, SecondInstanceCallback callback) {
  auto start = [callback = std::move(callback)](App& app) -> Status {
    std::error_code ec;
    HandOver mine{path_to_utf8(std::filesystem::current_path(ec)), launch_args()};
    auto claimed = claim_instance(instance_folder(app.context().config.identifier), mine);
    if (!claimed) return make_error(claimed.error());
    if (std::holds_alternative<HandedOver>(*claimed)) std::exit(0);
    auto listener = std::move(std::get<0>(*claimed));
    listener->start(
        [&app, callback](HandOver h) { callback(app, std::move(h.args), std::move(h.cwd)); });
    app.facility_data("single-instance") = std::shared_ptr<InstanceListener>(std::move(listener));
    return {};
  };
  add_facility(builder, Facility{"single-instance", std::move(start), nullptr});
}

}  // namespace nerith::shell
