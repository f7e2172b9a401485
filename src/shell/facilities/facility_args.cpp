/*
 * Decodes named arguments from an invocation's JSON object and builds the shell's
 * invalid-arguments texts. facility_arg treats an absent key and a null one alike, while
 * facility_arg_json only requires the key to exist, so an explicit null passes there.
 * facility_arg_id builds on facility_arg_json, and answer_on_worker moves a call into a command
 * task so that its answer comes from a worker.
 */
#include "shell/facilities/facility_args.h"

#include <exception>
#include <memory>

namespace nerith::shell {
namespace {

std::string missing_text(const Invocation& call, std::string_view key) {
  return invalid_args_text(
      call.command(), key,
      "command " + call.command() + " missing required key " + std::string(key));
}

}  // namespace

const Json* facility_arg(const Invocation& call, std::string_view key) {
  const Json& args = call.args();
  // A bytes payload or non-object arguments carry no named keys, so every key reads as absent.
  if (call.bytes_payload() || !args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  if (it == args.end() || it->is_null()) return nullptr;
  return &*it;
}

Result<Json> facility_arg_json(const Invocation& call, std::string_view key) {
  const Json& args = call.args();
  if (call.bytes_payload() || !args.is_object()) return make_error(missing_text(call, key));
  auto it = args.find(std::string(key));
  if (it == args.end()) return make_error(missing_text(call, key));
  return *it;
}

Result<std::uint64_t> facility_arg_id(const Invocation& call, std::string_view key) {
  auto value = facility_arg_json(call, key);
  if (!value) return make_error(value.error());
  // 5 and a signed 5 both pass, while -1, 1.5, "5" and null are refused with their dumped value in
  // the text.
  if (!value->is_number_unsigned() &&
      !(value->is_number_integer() && value->get<std::int64_t>() >= 0))
    return make_error(invalid_args_text(call.command(), key,
                                        "invalid type: " + value->dump() + ", expected an id"));
  return value->get<std::uint64_t>();
}

std::string string_member(const Json& object, std::string_view key) {
  if (!object.is_object()) return {};
  auto it = object.find(std::string(key));
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void answer_on_worker(App& app, Invocation& call, std::function<Result<Json>()> work) {
  // std::function needs a copyable callable, hence the shared owner of the move-only call.
  auto owned = std::make_shared<Invocation>(std::move(call));
  spawn_command_task(app, [owned, work = std::move(work)] {
    try {
      owned->answer(work());
    } catch (const std::exception& e) {
      owned->reject(std::string("command ") + owned->command() + " failed: " + e.what());
    }
  });
}

}  // namespace nerith::shell
