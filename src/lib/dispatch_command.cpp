/*
 * Maps the page's application command names onto their bodies. kCommands is a constant table; each
 * row's run decodes its named string arguments through strings and NERITH_TRY_ARGS, calls one
 * commands function and turns its Result or Status into a Json reply. dispatch_command finds the
 * row by a linear scan. It then either runs the body at once on the dispatching thread, or moves
 * the Invocation into a shared owner and hands a task to the runtime's shared workers or to a
 * blocking worker of its own, as the row's runs_on says. A command that returns nothing answers
 * JSON null through null_or.
 */
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "commands/default_app_commands.h"
#include "commands/dialog_commands.h"
#include "commands/document_commands.h"
#include "commands/file_stamp.h"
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

// On success the reply is JSON null; the error text passes through unchanged.
Result<Json> null_or(Status status) {
  if (!status) return make_error(status.error());
  return Json(nullptr);
}

// Decodes the listed string arguments in order; the first failure is the call's answer.
template <size_t N>
Result<std::array<std::string, N>> strings(const Invocation& call,
                                           const std::array<std::string_view, N>& keys) {
  // Keys are read in array order, and the first key that command_arg_string refuses ends the call
  // with its error; later keys are not read.
  std::array<std::string, N> values;
  for (size_t i = 0; i < N; ++i) {
    auto value = command_arg_string(call, keys[i]);
    if (!value) return make_error(value.error());
    values[i] = std::move(*value);
  }
  return values;
}

// Declares var in the enclosing scope and returns its error early, so it only works inside
// functions returning a Result. On success, (*var) is the decoded value.
#define NERITH_TRY_ARGS(var, expr) \
  auto var = (expr);               \
  if (!var) return make_error(var.error())

// Where a command's body runs: a runtime worker; a worker of its own, as a dialog waits for the
// user as long as they like and must never hold a shared one; or the main thread, synchronously.
enum class RunsOn { worker, own_worker, main_thread };

// run is a plain function pointer. Captureless lambdas convert to it, which is what lets kCommands
// be constexpr.
struct CommandRow {
  std::string_view name;
  RunsOn runs_on;
  // Decodes the arguments in their order, runs the body and gives the reply or the error text.
  Result<Json> (*run)(App& app, const Invocation& call);
};

// The application commands: a name appears here once, beside its body.
constexpr CommandRow kCommands[] = {
    {"read_file", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       auto text = commands::read_file((*a)[0]);
       if (!text) return make_error(text.error());
       return Json(std::move(*text));
     }},
    {"write_file", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<2>(call, {"path", "content"}));
       return null_or(commands::write_file((*a)[0], (*a)[1]));
     }},
    {"file_exists", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       return Json(commands::file_exists((*a)[0]));
     }},
    {"path_exists", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       return Json(commands::path_exists((*a)[0]));
     }},
    {"file_stamp", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       auto stamp = commands::file_stamp((*a)[0]);
       if (!stamp) return make_error(stamp.error());
       // The stamp is turned into its Json form by file_stamp_json.
       return commands::file_stamp_json(*stamp);
     }},
    {"open_local_path", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       return null_or(commands::open_local_path((*a)[0]));
     }},
    {"find_path_by_name", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       // Roots are decoded before the name, so when both are missing the roots error is the one
       // reported.
       NERITH_TRY_ARGS(roots, shell::command_arg_string_list(call, "roots"));
       NERITH_TRY_ARGS(a, strings<1>(call, {"name"}));
       auto found = commands::find_path_by_name(*roots, (*a)[0]);
       if (!found) return make_error(found.error());
       // Two layers: an outer error fails the call, while an empty inner optional means no match
       // and answers null.
       return found->has_value() ? Json(**found) : Json(nullptr);
     }},
    {"open_file_dialog", RunsOn::own_worker,
     [](App& app, const Invocation&) -> Result<Json> {
       // The dialog's Result<Json> is returned as it is.
       return commands::open_file_dialog(shell::command_arg_app(app));
     }},
    {"save_markdown_dialog", RunsOn::own_worker,
     [](App& app, const Invocation& call) -> Result<Json> {
       App& a_app = shell::command_arg_app(app);
       NERITH_TRY_ARGS(a, strings<2>(call, {"suggestedName", "content"}));
       return commands::save_markdown_dialog(a_app, (*a)[0], (*a)[1]);
     }},
    {"get_initial_file", RunsOn::worker,
     [](App& app, const Invocation&) -> Result<Json> {
       // Takes no arguments and answers null when InitialFileState holds no path.
       auto path =
           commands::get_initial_file(shell::command_arg_state<commands::InitialFileState>(app));
       return path ? Json(*path) : Json(nullptr);
     }},
    {"watch_file", RunsOn::worker,
     [](App& app, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(a, strings<1>(call, {"path"}));
       // WatcherState is the instance that run registers with manage_state, so every watch and
       // unwatch call shares one watcher slot and its mutex.
       return null_or(commands::watch_file((*a)[0], shell::command_arg_app(app),
                                           shell::command_arg_state<commands::WatcherState>(app)));
     }},
    {"unwatch_file", RunsOn::worker,
     [](App& app, const Invocation&) -> Result<Json> {
       return null_or(
           commands::unwatch_file(shell::command_arg_state<commands::WatcherState>(app)));
     }},
    {"translate_selection", RunsOn::worker,
     [](App&, const Invocation& call) -> Result<Json> {
       NERITH_TRY_ARGS(
           a, strings<6>(call, {"text", "context", "envVarName", "endpoint", "model", "prompt"}));
       // The six keys are passed positionally, so their order must match translate_selection's
       // parameter order.
       return commands::translate_selection((*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4], (*a)[5]);
     }},
    {"open_default_apps_settings", RunsOn::main_thread,
     [](App& app, const Invocation&) -> Result<Json> {
       // The only main_thread row. Its body runs synchronously inside dispatch_command, and any
       // exception reaches the caller.
       return null_or(commands::open_default_apps_settings(shell::command_arg_app(app)));
     }},
};

// Returns the first row with the name; each name appears once in the table.
const CommandRow* find_command(std::string_view name) {
  for (const auto& row : kCommands)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

// Returns false without touching the call when the name is unknown, so the caller can reject it.
bool dispatch_command(App& app, Invocation& call) {
  const CommandRow* row = find_command(call.command());
  if (!row) return false;
  // The answer is given before returning true, on the thread that called dispatch_command.
  if (row->runs_on == RunsOn::main_thread) {
    call.answer(row->run(app, call));
    return true;
  }
  // The task owns the call; std::function needs a copyable callable, hence the shared owner.
  auto owned = std::make_shared<Invocation>(std::move(call));
  // app is captured by reference, so the App must outlive the task. App's destructor resets the
  // runtime first, before any other member is destroyed.
  auto task = [&app, owned, run = row->run] {
    try {
      owned->answer(run(app, *owned));
    } catch (const std::exception& e) {
      owned->reject(std::string("command ") + owned->command() + " failed: " + e.what());
    }
  };
  // own_worker rows go to spawn_blocking, so a dialog waiting on the user occupies no shared
  // worker.
  if (row->runs_on == RunsOn::own_worker)
    shell::spawn_blocking_command_task(app, std::move(task));
  else
    shell::spawn_command_task(app, std::move(task));
  return true;
}

}  // namespace nerith
