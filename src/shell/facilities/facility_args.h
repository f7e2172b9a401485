#pragma once
// Argument decoding for the facilities' commands, with the shell's invalid-arguments texts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/command_args.h"
#include "shell/invocation.h"
#include "shell/json.h"
#include "shell/result.h"

namespace nerith::shell {

// The argument `key` as it was sent, or nullptr when it is absent (or null).
const Json* facility_arg(const Invocation& call, std::string_view key);

// The required argument `key`, any JSON value.
Result<Json> facility_arg_json(const Invocation& call, std::string_view key);

// The required argument `key`, a non-negative integer (resource and listener ids).
Result<std::uint64_t> facility_arg_id(const Invocation& call, std::string_view key);

// The member `key` of `object` when it is a string, else "" (also when `object` is no object).
std::string string_member(const Json& object, std::string_view key);

// Takes over `call` and answers it from a runtime worker with what `work` returns there.
void answer_on_worker(App& app, Invocation& call, std::function<Result<Json>()> work);

}  // namespace nerith::shell
