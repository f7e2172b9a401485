/*
 * Decodes a command's named arguments from an Invocation's JSON args, turning every failure into
 * the shell's invalid-args text. lookup finds the key and refuses bytes payloads. The typed
 * readers then check the value's JSON type, naming what they found through describe_found and
 * type_error.
 */
#include "shell/command_args.h"

namespace nerith::shell {
namespace {

// How a found value is named in a type error: the kind, with the value for scalars.
std::string describe_found(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      // For example `boolean \`true\``; integers and floats likewise quote their dumped number.
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // Invalid UTF-8 is replaced rather than thrown on, so naming a bad string cannot itself
      // fail.
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      // Every other kind, binary values included, is named "bytes".
      return "bytes";
  }
}

Result<const Json*> lookup(const Invocation& call, std::string_view key) {
  const std::string& command = call.command();
  // A bytes payload has no named keys, so any key lookup on it is refused.
  if (call.bytes_payload()) {
    return make_error(invalid_args_text(command, key,
                                        "command " + command + " expected a value for key " +
                                            std::string(key) +
                                            " but the IPC call used a bytes payload"));
  }
  const Json& args = call.args();
  // Args that are not an object count as having no keys, so the caller gets "missing required key"
  // rather than a type error.
  if (args.is_object()) {
    auto it = args.find(std::string(key));
    if (it != args.end()) return &*it;
  }
  return make_error(invalid_args_text(
      command, key, "command " + command + " missing required key " + std::string(key)));
}

// For example, an integer 5 where a string was wanted gives "invalid type: integer `5`, expected a
// string".
std::string type_error(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_found(found) + ", expected " + std::string(expected);
}

}  // namespace

std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

Result<std::string> command_arg_string(const Invocation& call, std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return make_error(found.error());
  const Json& value = **found;
  if (!value.is_string())
    return make_error(invalid_args_text(call.command(), key, type_error(value, "a string")));
  return value.get<std::string>();
}

Result<std::vector<std::string>> command_arg_string_list(const Invocation& call,
                                                         std::string_view key) {
  auto found = lookup(call, key);
  if (!found) return make_error(found.error());
  const Json& value = **found;
  if (!value.is_array())
    return make_error(invalid_args_text(call.command(), key, type_error(value, "a sequence")));
  std::vector<std::string> items;
  items.reserve(value.size());
  // One non-string element fails the whole list, and the error names that element, e.g. "integer
  // `3`, expected a string", not the array.
  for (const auto& item : value) {
    if (!item.is_string())
      return make_error(invalid_args_text(call.command(), key, type_error(item, "a string")));
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace nerith::shell
