// The shell's own facility groups: application information, events and paths. Every app has
// them; app_builder_new registers them first.
#include <filesystem>
#include <map>
#include <memory>

#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"
#include "shell/facilities/path_ops.h"
#include "shell/main_loop.h"
#include "shell/window.h"

namespace nerith::shell {
namespace {

// --- application information -------------------------------------------------------------------

bool handle_app(App& app, const std::string& command, Invocation& call) {
  const auto& context = app.context();
  if (command == "version") {
    call.resolve(context.package.version.text());
  } else if (command == "name") {
    call.resolve(context.package.name);
  } else if (command == "identifier") {
    call.resolve(context.config.identifier);
  } else {
    // Returning false leaves the command unhandled by this group without answering the call.
    return false;
  }
  return true;
}

// --- events --------------------------------------------------------------------------------------

// The native side keeps the listeners the pages registered, by id; delivery itself goes to every
// page of the target window, whose own registry calls the handlers.
struct Listener {
  std::string event;
  Json target;
};

struct EventRegistry {
  // Starts at 1 and only grows, so an id is not handed out again after it is unlistened.
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, Listener> listeners;
};

EventRegistry& event_registry(App& app) {
  std::any& slot = app.facility_data("event");
  // The registry is created on first use in the app's "event" slot; the cast returns the
  // shared_ptr held in the slot itself, so every call shares one registry.
  if (!slot.has_value()) slot = std::make_shared<EventRegistry>();
  return *std::any_cast<std::shared_ptr<EventRegistry>&>(slot);
}

bool valid_event_name(std::string_view name) {
  // Only ASCII letters, digits and the four listed marks pass, so "a.b", "a b" and any non-ASCII
  // byte are refused.
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

Result<std::string> event_name(const Invocation& call) {
  auto name = command_arg_string(call, "event");
  if (!name) return name;
  if (!valid_event_name(*name))
    return make_error("invalid event name " + *name +
                      ": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed");
  return name;
}

// A target is "any" (absent, {"kind": "Any"}) or a window: its label as text or
// {"kind": "Window", "label": ...}. Empty: every window.
std::string target_label(const Json* target) {
  if (!target) return {};
  if (target->is_string()) return target->get<std::string>();
  // Examples: absent gives "" (every window), "main" gives "main", {"kind": "Any", "label": "x"}
  // gives "", {"kind": "Window", "label": "main"} gives "main", and an object without a string
  // label gives "".
  return string_member(*target, "kind") == "Any" ? std::string() : string_member(*target, "label");
}

Result<Json> run_event(App& app, const std::string& command, const Invocation& call) {
  // Every event command, unlisten included, must carry a valid event name before anything else is
  // done.
  auto name = event_name(call);
  if (!name) return make_error(name.error());
  auto& registry = event_registry(app);
  if (command == "listen") {
    const Json* target = facility_arg(call, "target");
    const std::uint64_t id = registry.next_id++;
    // An absent target is stored as JSON null; the listener stays in the map until unlisten
    // removes its id.
    registry.listeners.emplace(id, Listener{*name, target ? *target : Json(nullptr)});
    return Json(id);
  }
  if (command == "unlisten") {
    auto id = facility_arg_id(call, "eventId");
    if (!id) return make_error(id.error());
    // Erasing an id that is not present does nothing, so a second unlisten of the same id still
    // answers null.
    registry.listeners.erase(*id);
    return Json(nullptr);
  }
  const Json* payload = facility_arg(call, "payload");
  const Json value = payload ? *payload : Json(nullptr);
  // Only emit_to reads a target; emit, or an emit_to whose target gives "", reaches every webview.
  const std::string label = command == "emit_to" ? target_label(facility_arg(call, "target")) : "";
  if (label.empty()) {
    emit_to_all_webviews(app, *name, value);
  } else if (auto window = find_window_by_label(app, label)) {
    post_to_main(
        [window, name = *name, text = value.dump(-1, ' ', false, Json::error_handler_t::replace)] {
          window->deliver_event(name, text);
        });
  }
  return Json(nullptr);
}

bool handle_event(App& app, const std::string& command, Invocation& call) {
  // This check comes first so that commands of other groups return false before any event name is
  // asked for.
  if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to")
    return false;
  call.answer(run_event(app, command, call));
  return true;
}

// --- paths ---------------------------------------------------------------------------------------

Result<Json> to_json(Result<std::string> text) {
  if (!text) return make_error(text.error());
  return Json(std::move(*text));
}

std::optional<Result<Json>> run_path(const std::string& command, const Invocation& call) {
  if (command == "resolve" || command == "join") {
    // resolve and join share the decoding of the "paths" list; only resolve reads the working
    // folder.
    auto pieces = command_arg_string_list(call, "paths");
    if (!pieces) return make_error(pieces.error());
    if (command == "join") return Json(path_ops::join(*pieces));
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return make_error("current folder: " + ec.message());
    return Json(path_ops::resolve(*pieces, cwd));
  }
  // Unknown commands give nullopt, which handle_path turns into false; decoding errors are still
  // answers.
  if (command != "dirname" && command != "basename" && command != "extname" &&
      command != "normalize" && command != "is_absolute")
    return std::nullopt;
  auto path = command_arg_string(call, "path");
  if (!path) return make_error(path.error());
  if (command == "dirname") return to_json(path_ops::dirname(*path));
  if (command == "extname") return to_json(path_ops::extname(*path));
  if (command == "normalize") return Json(path_ops::normalize(*path));
  if (command == "is_absolute") return Json(path_ops::is_absolute(*path));
  // Only basename reaches this point. A null "ext" counts as absent, because facility_arg maps
  // null to nullptr, while any other non-string is refused.
  const Json* ext = facility_arg(call, "ext");
  if (ext && !ext->is_string())
    return make_error(invalid_args_text(call.command(), "ext", "expected a string"));
  return to_json(path_ops::basename(
      *path,
      ext ? std::optional<std::string_view>(ext->get_ref<const std::string&>()) : std::nullopt));
}

bool handle_path(App&, const std::string& command, Invocation& call) {
  auto answer = run_path(command, call);
  if (!answer) return false;
  call.answer(std::move(*answer));
  return true;
}

}  // namespace

void register_core_facilities(AppBuilder& builder) {
  add_facility(builder, Facility{"app", nullptr, handle_app});
  add_facility(builder, Facility{"event", nullptr, handle_event});
  add_facility(builder, Facility{"path", nullptr, handle_path});
}

}  // namespace nerith::shell
