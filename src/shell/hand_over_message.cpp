/*
 * Encodes and decodes the one-line JSON hand-over and recognizes the acknowledgement. Encoding
 * replaces bytes that are not UTF-8, and decoding never throws.
 */
#include "shell/hand_over_message.h"

#include "shell/json.h"

namespace nerith::shell {

std::string encode_hand_over(const HandOver& hand_over) {
  Json message = {{"cwd", hand_over.cwd}, {"args", hand_over.args}};
  return message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<HandOver> decode_hand_over(std::string_view received, bool& malformed) {
  malformed = false;
  // Only the first line is parsed; anything after its line break is ignored.
  const size_t end = received.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  Json message = Json::parse(received.substr(0, end), nullptr, /*allow_exceptions=*/false);
  if (!message.is_object() || !message.value("cwd", Json()).is_string() ||
      !message.value("args", Json()).is_array()) {
    malformed = true;
    return std::nullopt;
  }
  HandOver hand_over;
  hand_over.cwd = message["cwd"].get<std::string>();
  // Arguments that are not strings are dropped without marking the message malformed, so ["a", 1]
  // arrives as ["a"].
  for (const auto& arg : message["args"])
    if (arg.is_string()) hand_over.args.push_back(arg.get<std::string>());
  return hand_over;
}

bool is_hand_over_ack(std::string_view received) {
  // This compares a prefix only: "ok\nmore" counts, while "ok" without its line break does not
  // count yet.
  return received.substr(0, kHandOverAck.size()) == kHandOverAck;
}

}  // namespace nerith::shell
