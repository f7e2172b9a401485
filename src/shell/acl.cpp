#include "shell/acl.h"

#include <string>

namespace nerith::shell {

Status check_facility_call(const CapabilityTables& tables, std::string_view full_name,
                           const CallOrigin& origin) {
  auto refused = [&] { return make_error("Command " + std::string(full_name) + " not allowed by ACL"); };
  if (!origin.local_page) return refused();
  auto it = tables.allowed_commands.find(std::string(full_name));
  if (it == tables.allowed_commands.end()) return refused();
  for (const auto& grant : it->second)
    for (const auto& pattern : grant.window_patterns)
      if (pattern == origin.window_label) return {};
  return refused();
}

}  // namespace nerith::shell
