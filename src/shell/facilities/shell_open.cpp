// The shell facility: its open command takes only addresses that match the built-in rule (no
// configuration widens it) and opens them with the user's default program.
#include <array>
#include <string_view>

#include "shell/desktop.h"
#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"

namespace nerith::shell {
namespace {

// A word character of the rule: an ASCII letter or digit, or "_".
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The rule ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ checked by hand: a regular expression
// engine that backtracks recursively overflows the main thread's stack on a long address. After
// the scheme it asks for a word character and one more character that does not end a line.
bool matches_open_rule(std::string_view address) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://",
                                                               "https://"};
  for (std::string_view scheme : kSchemes) {
    if (!address.starts_with(scheme)) continue;
    const std::string_view rest = address.substr(scheme.size());
    return rest.size() >= 2 && is_word_char(rest[0]) && rest[1] != '\n' && rest[1] != '\r';
  }
  return false;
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
