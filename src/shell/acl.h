#pragma once
// The capability check of a facility call.

#include <string_view>

#include "shell/capabilities.h"
#include "shell/invocation.h"
#include "shell/result.h"

namespace nerith::shell {

// Ok when `full_name` ("<facility>|<command>") is granted to the calling window and page;
// otherwise the error "Command {} not allowed by ACL".
Status check_facility_call(const CapabilityTables& tables, std::string_view full_name,
                           const CallOrigin& origin);

}  // namespace nerith::shell
