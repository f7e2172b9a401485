// The shell facility: its open command takes only addresses that match the built-in rule (no
// configuration widens it) and opens them with the user's default program.
#include <regex>

#include "shell/desktop.h"
#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"

namespace nerith::shell {
namespace {

bool matches_open_rule(const std::string& address) {
  static const std::regex rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address, rule);
}

bool handle_shell(App& app, const std::string& command, Invocation& call) {
  if (command != "open") return false;
  auto path = command_arg_string(call, "path");
  if (!path) {
    call.reject(path.error());
    return true;
  }
  if (!matches_open_rule(*path)) {
    call.reject("Not allowed to open path " + *path);
    return true;
  }
  open_uri_and_answer(app, call, *path, "open");
  return true;
}

}  // namespace

void register_shell_facility(AppBuilder& builder) {
  add_facility(builder, Facility{"shell", nullptr, handle_shell});
}

}  // namespace nerith::shell
