#pragma once
// Registration of the shell's facilities. Each adds one Facility to the builder; build_app starts
// them in registration order.

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"

namespace nerith::shell {

// Called on the main thread with the later launch's arguments (program path first) and its
// working folder.
using SecondInstanceCallback =
    std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

// The shell's own groups (app, event, path); app_builder_new registers them before anything else.
void register_core_facilities(AppBuilder& builder);
void register_single_instance_guard(AppBuilder& builder, SecondInstanceCallback callback);
void register_settings_store(AppBuilder& builder);
void register_shell_facility(AppBuilder& builder);
void register_file_system_facility(AppBuilder& builder);
void register_dialog_facility(AppBuilder& builder);
void register_url_opener(AppBuilder& builder);

}  // namespace nerith::shell
