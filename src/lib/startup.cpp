/*
 * Drives one launch of the process. run answers --version and --help, prints launch problems,
 * stores the arguments, registers states and facilities on a builder, builds the context on a
 * large-stack thread, then builds the app and runs its event loop. Files then reach the page by
 * two paths: setup_app opens this process's own documents from the setup hook, and
 * on_second_instance opens those a later launch forwards. Both go through handle_open_file, which
 * records the path, emits file-association-open and raises the main window.
 */
#include "lib/startup.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "commands/initial_file_state.h"
#include "commands/watch_commands.h"
#include "context/app_context.h"
#include "lib/command_line.h"
#include "shell/event_loop.h"
#include "shell/facilities.h"
#include "shell/launch_options.h"
#include "shell/named_thread.h"
#include "shell/path_utf8.h"
#include "shell/system_error.h"
#include "shell/window.h"

namespace nerith {
namespace {

// A function-local static is created on first use, so no other static's initialization order can
// touch it early.
std::vector<std::string>& args_storage() {
  static std::vector<std::string> args;
  return args;
}

// True when SNAP is set to valid Unicode text (the empty text included).
bool snap_is_set() {
  // An unset SNAP, or one that is not valid UTF-8, counts as unset.
  const char* value = std::getenv("SNAP");
  return value != nullptr && is_valid_utf8(value);
}

// Builds the context on a thread of its own with an 8 MiB stack, as its constants are large.
AppContext build_context_or_exit() {
  std::optional<Result<AppContext>> result;
  // The lambda writes result by reference; failures inside build_app_context are told apart by
  // whether result was filled.
  auto started = shell::run_on_named_thread("gen-app-context", 8 * 1024 * 1024, [&] {
    try {
      result.emplace(build_app_context(shell::embedded_asset_table()));
    } catch (...) {
      // Left empty: the joining thread reports the failure.
    }
  });
  // The thread itself could not be started; the process ends with code 101.
  if (!started) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", started.error().c_str());
    std::exit(101);
  }
  // Two cases: an exception leaves result empty, and the message then has no ": " part; an error
  // Result prints its text.
  if (!result || !result->ok()) {
    std::fprintf(stderr, "failed to create the generated application context%s%s\n",
                 result ? ": " : "", result ? result->error().c_str() : "");
    std::exit(101);
  }
  return std::move(*result).value();
}

}  // namespace

const std::vector<std::string>& process_args() { return args_storage(); }
void set_process_args(std::vector<std::string> args) { args_storage() = std::move(args); }

int run(int argc, char** argv) {
  // Copied into strings so later steps can filter and store them.
  std::vector<std::string> args(argv, argv + argc);
  shell::take_shell_options(args);
  // Answered before the guard, so that a running reader never hears of them.
  switch (launch_request(args)) {
    case LaunchRequest::print_version:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case LaunchRequest::print_help:
      std::fputs(help_text().c_str(), stdout);
      return 0;
    case LaunchRequest::open_files:
      break;
  }
  // Said by the launch the user typed, whichever instance then shows the files.
  std::error_code ec;
  // current_path(ec) yields an empty path on failure, and absolute_launch_path then leaves
  // relative arguments relative.
  for (const auto& problem : launch_problems(args, std::filesystem::current_path(ec)))
    std::fprintf(stderr, "nerith: %s\n", problem.c_str());
  // Stored so that setup_app can read them later through process_args.
  set_process_args(std::move(args));

  auto builder = shell::app_builder_new();
  shell::manage_state(builder, std::make_shared<commands::WatcherState>());
  // When SNAP is set no guard is registered, so on_second_instance is not wired to the builder.
  if (!snap_is_set()) shell::register_single_instance_guard(builder, on_second_instance);
  shell::register_settings_store(builder);
  shell::register_shell_facility(builder);
  shell::register_file_system_facility(builder);
  shell::register_dialog_facility(builder);
  shell::register_url_opener(builder);
  shell::manage_state(builder, std::make_shared<commands::InitialFileState>());
  shell::set_command_dispatcher(builder, dispatch_command);
  shell::set_setup_hook(builder, setup_app);

  // Built only after the builder is complete; on failure this exits the process instead of
  // returning.
  AppContext context = build_context_or_exit();

  auto app = shell::build_app(std::move(builder), std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while building the application: %s\n", app.error().c_str());
    return 101;
  }
  // The run-event handler ignores every event.
  return shell::run_event_loop(**app, [](shell::App&, shell::RunEvent) {});
}

Status setup_app(shell::App& app) {
  std::error_code ec;
  // The same current-folder base as the problem report above, so documents and problems name the
  // same paths.
  for (auto& path : launch_documents(process_args(), std::filesystem::current_path(ec)))
    handle_open_file(app, std::move(path));
  return {};
}

// Relative paths resolve against the second launch's folder, not this process's.
void on_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd) {
  for (auto& path : launch_documents(args, shell::path_from_utf8(cwd)))
    handle_open_file(app, std::move(path));
}

// The path is stored in InitialFileState, which the get_initial_file command reads, and is also
// sent as an event to every web view.
void handle_open_file(shell::App& app, std::string path) {
  commands::keep_initial_file(shell::managed_state_get<commands::InitialFileState>(app), path);
  shell::emit_to_all_webviews(app, "file-association-open", Json(path));
  auto window = shell::find_window_by_label(app, "main");
  // Without a main window the path is still kept and emitted; failures to unminimize or focus are
  // ignored.
  if (!window) return;
  (void)shell::window_unminimize(*window);
  (void)shell::window_set_focus(*window);
}

}  // namespace nerith
