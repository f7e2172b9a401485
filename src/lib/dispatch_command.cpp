#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "commands/default_app_commands.h"
#include "commands/dialog_commands.h"
#include "commands/document_commands.h"
#include "commands/find_commands.h"
#include "commands/initial_file_state.h"
#include "commands/open_commands.h"
#include "commands/watch_commands.h"
#include "lib/startup.h"
#include "shell/command_args.h"

namespace nerith {
namespace {

using shell::App;
using shell::command_arg_string;
using shell::Invocation;

Result<Json> null_or(Status status) {
  if (!status) return make_error(status.error());
  return Json(nullptr);
}

// Decodes the listed string arguments in order; the first failure is the call's answer.
template <size_t N>
Result<std::array<std::string, N>> strings(const Invocation& call,
                                           const std::array<std::string_view, N>& keys) {
  std::array<std::string, N> values;
  for (size_t i = 0; i < N; ++i) {
    auto value = command_arg_string(call, keys[i]);
    if (!value) return make_error(value.error());
    values[i] = std::move(*value);
  }
  return values;
}

#define NERITH_TRY_ARGS(var, expr) \
  auto var = (expr);               \
  if (!var) return make_error(var.error())

Result<Json> run_async_command(App& app, const Invocation& call) {
  const std::string& name = call.command();
  if (name == "read_file") {
    NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
    auto text = commands::read_file((*a)[0]);
    if (!text) return make_error(text.error());
    return Json(std::move(*text));
  }
  if (name == "write_file") {
    NERITH_TRY_ARGS(a, strings<2>(call, {"path", "content"}));
    return null_or(commands::write_file((*a)[0], (*a)[1]));
  }
  if (name == "file_exists") {
    NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
    return Json(commands::file_exists((*a)[0]));
  }
  if (name == "path_exists") {
    NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
    return Json(commands::path_exists((*a)[0]));
  }
  if (name == "open_local_path") {
    NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
    return null_or(commands::open_local_path((*a)[0]));
  }
  if (name == "find_path_by_name") {
    NERITH_TRY_ARGS(roots, shell::command_arg_string_list(call, "roots"));
    NERITH_TRY_ARGS(a, strings<1>(call, {"name"}));
    auto found = commands::find_path_by_name(*roots, (*a)[0]);
    if (!found) return make_error(found.error());
    return found->has_value() ? Json(**found) : Json(nullptr);
  }
  if (name == "open_file_dialog") {
    return commands::open_file_dialog(shell::command_arg_app(app));
  }
  if (name == "save_markdown_dialog") {
    App& a_app = shell::command_arg_app(app);
    NERITH_TRY_ARGS(a, strings<2>(call, {"suggestedName", "content"}));
    return commands::save_markdown_dialog(a_app, (*a)[0], (*a)[1]);
  }
  if (name == "get_initial_file") {
    auto path =
        commands::get_initial_file(shell::command_arg_state<commands::InitialFileState>(app));
    return path ? Json(*path) : Json(nullptr);
  }
  if (name == "watch_file") {
    NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
    return null_or(commands::watch_file((*a)[0], shell::command_arg_app(app),
                                        shell::command_arg_state<commands::WatcherState>(app)));
  }
  if (name == "unwatch_file") {
    return null_or(commands::unwatch_file(shell::command_arg_state<commands::WatcherState>(app)));
  }
  // translate_selection
  NERITH_TRY_ARGS(
      a, strings<6>(call, {"text", "context", "envVarName", "endpoint", "model", "prompt"}));
  return commands::translate_selection((*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4], (*a)[5]);
}

constexpr std::array<std::string_view, 12> kAsyncCommands = {
    "read_file",        "write_file",        "file_exists",      "path_exists",
    "open_local_path",  "find_path_by_name", "open_file_dialog", "save_markdown_dialog",
    "get_initial_file", "watch_file",        "unwatch_file",     "translate_selection"};

}  // namespace

bool dispatch_command(App& app, Invocation& call) {
  const std::string& name = call.command();
  if (name == "open_default_apps_settings") {
    call.answer(null_or(commands::open_default_apps_settings(shell::command_arg_app(app))));
    return true;
  }
  bool known = false;
  for (auto candidate : kAsyncCommands) known = known || candidate == name;
  if (!known) return false;

  // A dialog waits for the user, as long as they like, so it never holds a worker.
  const bool waits_on_user = name == "open_file_dialog" || name == "save_markdown_dialog";
  // The task owns the call; std::function needs a copyable callable, hence the shared owner.
  auto owned = std::make_shared<Invocation>(std::move(call));
  auto task = [&app, owned] {
    try {
      owned->answer(run_async_command(app, *owned));
    } catch (const std::exception& e) {
      owned->reject(std::string("command ") + owned->command() + " failed: " + e.what());
    }
  };
  if (waits_on_user)
    shell::spawn_blocking_command_task(app, std::move(task));
  else
    shell::spawn_command_task(app, std::move(task));
  return true;
}

}  // namespace nerith
