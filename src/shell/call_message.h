#pragma once
// The page's call message, {"cmd": NAME, "args": {...}}, read from the JSON text that the web
// view hands over. Whatever the page sends, reading it neither crashes nor stalls the main
// thread: the size is checked before anything is parsed and the nesting while parsing.

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::shell {

// Far above the largest document anyone reads, which travels whole in one save call.
inline constexpr std::size_t kMaxCallMessageBytes = std::size_t{512} * 1024 * 1024;
// The page's own messages nest a few levels; a thousand levels is an attack, not a call.
inline constexpr std::size_t kMaxCallNesting = 64;

struct CallMessage {
  std::string command;
  Json args;  // an empty object when the message has none
};

// The message, or "invalid IPC message: " and why it was refused.
Result<CallMessage> parse_call_message(std::string_view text,
                                       std::size_t max_bytes = kMaxCallMessageBytes);

}  // namespace nerith::shell
