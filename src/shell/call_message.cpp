/*
 * Turns the web view's call text into a CallMessage. The size is checked before parse_bounded_json
 * runs, and then the value must be an object with a string "cmd". Every refusal carries the
 * "invalid IPC message: " prefix.
 */
#include "shell/call_message.h"

#include <utility>

#include "shell/bounded_json.h"

namespace nerith::shell {
namespace {

Error refused(const std::string& why) { return make_error("invalid IPC message: " + why); }

}  // namespace

Result<CallMessage> parse_call_message(std::string_view text, std::size_t max_bytes) {
  // Comparing lengths first means an oversized text never reaches the parser.
  if (text.size() > max_bytes)
    return refused("message of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                   std::to_string(max_bytes) + " bytes");
  auto parsed = parse_bounded_json(text, kMaxCallNesting);
  if (!parsed) return refused(parsed.error());
  Json& message = *parsed;
  if (!message.is_object()) return refused("expected a JSON object");
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return refused("missing command name");
  // args starts as an empty object, so a message without "args" still yields an object, while a
  // given "args" is kept whatever its type.
  CallMessage call{std::move(cmd->get_ref<std::string&>()), Json::object()};
  // Moved rather than copied: the arguments may be a whole document.
  if (auto args = message.find("args"); args != message.end()) call.args = std::move(*args);
  return call;
}

}  // namespace nerith::shell
