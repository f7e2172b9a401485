#pragma once
// The resolved capability grants: which facility commands a page may call, from which window.

#include <map>
#include <string>
#include <vector>

#include "shell/json.h"

namespace nerith::shell {

struct CommandGrant {
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  bool local = true;
};

struct ScopeEntries {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct CapabilityTables {
  // Key: "<facility short name>|<command>".
  std::map<std::string, std::vector<CommandGrant>> allowed_commands;
  std::map<std::string, std::vector<CommandGrant>> denied_commands;
  std::map<std::string, ScopeEntries> command_scopes;
  std::map<std::string, ScopeEntries> global_scopes;
  bool has_app_manifest = false;
};

// The tables resolved at build time from capabilities/ (generated source).
CapabilityTables resolved_capability_tables();

}  // namespace nerith::shell
