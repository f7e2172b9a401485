#pragma once
// Percent-encoding of URI path text.

#include <optional>
#include <string>
#include <string_view>

namespace nerith::shell {

// Decodes %XX escapes; nullopt when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

// Encodes every byte outside the unreserved set and "/" as %XX.
std::string percent_encode_path(std::string_view text);

}  // namespace nerith::shell
