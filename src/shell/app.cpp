/*
 * Assembles and runs the App. The builder collects facilities, states, the dispatcher and the
 * setup hook; App takes them over and owns a Runtime of worker threads. build_app starts
 * facilities in list order, and stop_facilities stops them in reverse. route_call sends names
 * containing "|" through the capability check to the named facility, sends all others to the
 * application dispatcher, and turns every failure into a rejection. emit_to_all_webviews posts
 * delivery to the main loop, and the spawn functions wrap tasks so that no exception escapes a
 * worker.
 */
#include "shell/app.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "shell/acl.h"
#include "shell/facilities.h"
#include "shell/main_loop.h"
#include "shell/runtime.h"
#include "shell/window.h"

namespace nerith::shell {

// Core facilities are registered first, so they precede later ones in the list and start first.
AppBuilder app_builder_new() {
  AppBuilder builder;
  register_core_facilities(builder);
  return builder;
}

void set_command_dispatcher(AppBuilder& builder, CommandDispatcher dispatcher) {
  builder.dispatcher = std::move(dispatcher);
}

void set_setup_hook(AppBuilder& builder, SetupHook hook) { builder.setup = std::move(hook); }

void add_facility(AppBuilder& builder, Facility facility) {
  builder.facilities.push_back(std::move(facility));
}

// A worker_threads of 0 means default_worker_threads().
App::App(AppContext context, AppBuilder builder)
    : context_(std::move(context)),
      runtime_(std::make_unique<Runtime>(builder.worker_threads ? builder.worker_threads
                                                                : default_worker_threads())),
      states_(std::move(builder.states)),
      facilities_(std::move(builder.facilities)),
      dispatcher_(std::move(builder.dispatcher)),
      setup_(std::move(builder.setup)) {}

// The runtime goes first: its tasks may still use the state and facilities until they end.
App::~App() { runtime_.reset(); }

void App::add_window(std::shared_ptr<Window> window) { windows_.push_back(std::move(window)); }

// Returns the first window with the label, or null when there is none.
std::shared_ptr<Window> App::window(std::string_view label) const {
  for (const auto& w : windows_)
    if (w->label() == label) return w;
  return nullptr;
}

// Returns a copy of the list, so callers can iterate it while windows are added.
std::vector<std::shared_ptr<Window>> App::windows() const { return windows_; }

// The first facility whose start fails aborts the build with "start <name>: <error>". Later
// facilities are not started, and the partly built App is destroyed on return.
Result<std::unique_ptr<App>> build_app(AppBuilder builder, AppContext context) {
  auto app = std::make_unique<App>(std::move(context), std::move(builder));
  for (const auto& facility : app->facilities()) {
    if (!facility.start) continue;
    if (auto started = facility.start(*app); !started)
      return make_error("start " + facility.name + ": " + started.error());
  }
  return app;
}

// Stops facilities in the reverse of start order; those without a stop hook are skipped.
void stop_facilities(App& app) {
  const auto& facilities = app.facilities();
  for (auto it = facilities.rbegin(); it != facilities.rend(); ++it)
    if (it->stop) it->stop(app);
}

namespace {

void route_facility_call(App& app, Invocation& call, const CallOrigin& origin) {
  const std::string& name = call.command();
  if (auto allowed = check_facility_call(app.context().capabilities, name, origin); !allowed) {
    call.reject(allowed.error());
    return;
  }
  // "dialog|open" splits into facility "dialog" and command "open". A handler returning false lets
  // later facilities with the same name try, and "not found" is the answer only when none takes
  // the call.
  const auto bar = name.find('|');
  const std::string facility = name.substr(0, bar);
  const std::string command = name.substr(bar + 1);
  for (const auto& f : app.facilities()) {
    if (f.name == facility && f.handle && f.handle(app, command, call)) return;
  }
  call.reject("Command " + command + " not found");
}

}  // namespace

// Takes the call by value and so owns it until a handler moves it on.
void route_call(App& app, Invocation call, const CallOrigin& origin) {
  try {
    if (call.command().find('|') != std::string::npos) {
      route_facility_call(app, call, origin);
      return;
    }
    // The name is copied first because the dispatcher may move the call away, as dispatch_command
    // does for worker commands.
    const std::string name = call.command();
    if (!app.dispatcher() || !app.dispatcher()(app, call)) {
      call.reject("Command " + name + " not found");
    }
  } catch (const std::exception& e) {
    // Exceptions from the check, the handlers or the dispatcher's synchronous path become
    // rejections here.
    call.reject(std::string("command failed: ") + e.what());
  } catch (...) {
    call.reject("command failed");
  }
}

void emit_to_all_webviews(App& app, std::string_view event, const Json& payload) {
  // The payload is serialized once, now; the posted task captures app by reference and runs later
  // on the main loop.
  auto text = json_text(payload);
  post_to_main([&app, name = std::string(event), text = std::move(text)] {
    // Every window receives the event, whatever its label.
    for (const auto& w : app.windows()) w->deliver_event(name, text);
  });
}

std::shared_ptr<Window> find_window_by_label(App& app, std::string_view label) {
  return app.window(label);
}

namespace {

// The wrapper catches everything, so a throwing task cannot end its worker thread.
std::function<void()> guarded(std::function<void()> task) {
  return [task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // A task answers its own call; an escaped exception only ends the task. The call's
      // Invocation, destroyed during unwinding, still answers the page.
    }
  };
}

}  // namespace

// Runs on the runtime's shared worker pool.
void spawn_command_task(App& app, std::function<void()> task) {
  app.runtime().spawn(guarded(std::move(task)));
}

// Runs on a blocking worker, for tasks that may wait indefinitely.
void spawn_blocking_command_task(App& app, std::function<void()> task) {
  app.runtime().spawn_blocking(guarded(std::move(task)));
}

}  // namespace nerith::shell
