#pragma once
#include <nlohmann/json.hpp>

namespace nerith {
using Json = nlohmann::ordered_json;
}
