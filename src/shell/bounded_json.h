#pragma once
// Reading JSON text that nobody vouches for. Nesting is limited, so that nothing which later
// walks the value recursively (copies, dumps, the web view's own conversion) can run out of
// stack, and object members are added in constant time, so that a message with many keys costs
// what its size costs. Member order is kept, as the rest of the program expects.

#include <cstddef>
#include <string_view>

#include "shell/json.h"
#include "shell/result.h"

namespace nerith::shell {

// The value of `text`, or why it was refused ("not valid JSON", "nesting deeper than N levels").
// A key that occurs twice keeps its first place and its last value.
Result<Json> parse_bounded_json(std::string_view text, std::size_t max_depth);

}  // namespace nerith::shell
