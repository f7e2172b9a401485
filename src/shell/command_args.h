#pragma once
// Decoding of a command's named arguments, with the shell's invalid-arguments texts.

#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "shell/invocation.h"
#include "shell/result.h"

namespace nerith::shell {

Result<std::string> command_arg_string(const Invocation& call, std::string_view key);
Result<std::vector<std::string>> command_arg_string_list(const Invocation& call,
                                                         std::string_view key);

inline App& command_arg_app(App& app) { return app; }

template <class T>
T& command_arg_state(App& app) {
  return managed_state_get<T>(app);
}

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view command, std::string_view key,
                              std::string_view reason);

}  // namespace nerith::shell
