#pragma once
// The capability check of a facility call, and the wildcard patterns the grants and scopes use.

#include <string_view>
#include <vector>

#include "shell/capabilities.h"
#include "shell/invocation.h"
#include "shell/result.h"

namespace nerith::shell {

// True when `text` matches `pattern` as a whole; "*" matches any run of characters (slashes
// included), every other character only itself, case-sensitively.
bool wildcard_match(std::string_view pattern, std::string_view text);

// The grants of `full_name` ("<facility>|<command>") that admit the calling window and page, or
// the error "Command {} not allowed by ACL" when none does (or the name is denied or unknown).
// Application commands (no "|") are never passed here.
Result<std::vector<const CommandGrant*>> check_facility_call(const CapabilityTables& tables,
                                                             std::string_view full_name,
                                                             const CallOrigin& origin);

}  // namespace nerith::shell
