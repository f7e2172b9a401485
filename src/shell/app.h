#pragma once
// The web-view shell's application: assembled by an AppBuilder, built once with the AppContext,
// then driven by the platform's event loop. The operation names are the ones the rest of the
// program uses (app_builder_new, manage_state, build_app, emit_to_all_webviews, ...).

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "context/app_context.h"
#include "shell/invocation.h"
#include "shell/json.h"
#include "shell/result.h"

namespace nerith::shell {

class App;
class Window;
class Runtime;

// Decides whether a call of "<facility>|<command>" is handled by a facility; false = no such
// command.
using FacilityHandler = std::function<bool(App&, const std::string& command, Invocation& call)>;

struct Facility {
  std::string name;                   // the part before "|" in the page's command names
  std::function<Status(App&)> start;  // run by build_app, in registration order
  FacilityHandler handle;
  std::function<void(App&)> stop;  // run once the event loop has ended, in reverse order
};

// Takes an application command (no "|" in its name). Returns false, leaving `call` untouched,
// when the name is not one of its commands; the shell then answers "Command {} not found".
using CommandDispatcher = std::function<bool(App&, Invocation& call)>;
using SetupHook = std::function<Status(App&)>;

struct AppBuilder {
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  std::vector<Facility> facilities;
  CommandDispatcher dispatcher;
  SetupHook setup;
  unsigned worker_threads = 0;  // the runtime's pool; 0 = default_worker_threads()
};

AppBuilder app_builder_new();

template <class T>
void manage_state(AppBuilder& builder, std::shared_ptr<T> value) {
  builder.states.emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(value));
}

void set_command_dispatcher(AppBuilder& builder, CommandDispatcher dispatcher);
void set_setup_hook(AppBuilder& builder, SetupHook hook);
void add_facility(AppBuilder& builder, Facility facility);

class App {
 public:
  App(AppContext context, AppBuilder builder);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppContext& context() const { return context_; }
  Runtime& runtime() { return *runtime_; }

  template <class T>
  T& state() {
    return *static_cast<T*>(states_.at(std::type_index(typeid(T))).get());
  }

  const std::vector<Facility>& facilities() const { return facilities_; }
  const CommandDispatcher& dispatcher() const { return dispatcher_; }
  const SetupHook& setup_hook() const { return setup_; }

  // Windows are owned by the platform layer; the shell keeps them by label.
  void add_window(std::shared_ptr<Window> window);
  std::shared_ptr<Window> window(std::string_view label) const;
  std::vector<std::shared_ptr<Window>> windows() const;

  // A facility may keep its own data on the app (the settings store's open files, ...).
  std::any& facility_data(const std::string& key) { return facility_data_[key]; }

 private:
  AppContext context_;
  std::unique_ptr<Runtime> runtime_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<Facility> facilities_;
  CommandDispatcher dispatcher_;
  SetupHook setup_;
  std::vector<std::shared_ptr<Window>> windows_;
  std::unordered_map<std::string, std::any> facility_data_;
};

template <class T>
T& managed_state_get(App& app) {
  return app.state<T>();
}

// Builds the application and starts its facilities in registration order (a single-instance
// guard registered first may end a later launch here).
Result<std::unique_ptr<App>> build_app(AppBuilder builder, AppContext context);

// Tells the facilities that the event loop has ended, so that nothing waits on it any more.
void stop_facilities(App& app);

// Routes one page call: facility commands through the capability check, the rest to the
// dispatcher. Every call is answered exactly once, whatever happens.
void route_call(App& app, Invocation call, const CallOrigin& origin);

// Delivers a named event to every page listener. Safe from any thread.
void emit_to_all_webviews(App& app, std::string_view event, const Json& payload);

std::shared_ptr<Window> find_window_by_label(App& app, std::string_view label);

// Starts work on the runtime's worker threads and returns at once; nobody waits for it.
void spawn_command_task(App& app, std::function<void()> task);
// The same for work that waits on the user (a dialog): it runs on a thread of its own, so that
// however many such waits are open, the workers stay free for the other commands.
void spawn_blocking_command_task(App& app, std::function<void()> task);

}  // namespace nerith::shell
