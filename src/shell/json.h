#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace nerith {
using Json = nlohmann::ordered_json;

// JSON text for the page; text that is not UTF-8 is replaced rather than refused.
inline std::string json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace nerith
