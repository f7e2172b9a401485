#pragma once
// What a later launch sends the running instance, on whatever channel the platform's guard uses:
// one line of JSON, {"cwd": ..., "args": [...]}, answered by one acknowledgement line once the
// running instance has handled it.

#include <optional>
#include <string>
#include <string_view>

#include "shell/single_instance.h"

namespace nerith::shell {

inline constexpr std::string_view kHandOverAck = "ok\n";

// A message longer than this is not a hand-over; the running instance stops reading it.
inline constexpr size_t kMaxHandOverBytes = 1 << 20;

// The line to send, its line break included.
std::string encode_hand_over(const HandOver& hand_over);

// The hand-over in the first line of `received`; nothing while no whole line has arrived.
// `malformed` is set when the line is there but is no hand-over.
std::optional<HandOver> decode_hand_over(std::string_view received, bool& malformed);

// True once `received` holds the acknowledgement.
bool is_hand_over_ack(std::string_view received);

}  // namespace nerith::shell
