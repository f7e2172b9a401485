#pragma once
// The resolved capability grants: which facility commands a page may call, from which window.
// Resolved from capabilities/ when the program is built; read-only afterwards.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/json.h"

namespace nerith::shell {

struct CommandGrant {
  // Wildcard patterns ("*" matches any run of characters), matched case-sensitively.
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  // Local grants match the app's own page only. Remote grants would carry a URL pattern; the
  // program has none, so a non-local grant never matches.
  bool local = true;
  // Key into CapabilityTables::command_scopes.
  std::optional<std::string> scope_id;
};

struct ScopeEntries {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

struct CapabilityTables {
  // Key: "<facility short name>|<command>", in byte order.
  std::map<std::string, std::vector<CommandGrant>> allowed_commands;
  std::map<std::string, std::vector<CommandGrant>> denied_commands;
  std::map<std::string, ScopeEntries> command_scopes;
  // Key: the facility key ("fs", "opener", ...).
  std::map<std::string, ScopeEntries> global_scopes;
  // Whether the application ships a manifest of its own; when false its commands skip the tables.
  bool has_app_manifest = false;
};

// The tables resolved at build time from capabilities/ (generated source).
CapabilityTables resolved_capability_tables();

}  // namespace nerith::shell
