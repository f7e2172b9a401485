// The URL opener: opens an address with the user's default program, when the opener's global
// scope admits it.

#include "shell/acl.h"
#include "shell/desktop.h"
#include "shell/facilities.h"
#include "shell/facilities/facility_args.h"

namespace nerith::shell {
namespace {

// Admits an address only when an "opener" scope exists, no deny entry's "url" pattern matches it
// and some allow entry's pattern does, so deny beats allow. An entry whose pattern is missing or
// empty matches nothing.
bool scope_admits(const CapabilityTables& tables, const std::string& url) {
  auto scope = tables.global_scopes.find("opener");
  if (scope == tables.global_scopes.end()) return false;
  auto matches = [&](const std::vector<Json>& entries) {
    for (const auto& entry : entries) {
      const std::string pattern = string_member(entry, "url");
      if (!pattern.empty() && wildcard_match(pattern, url)) return true;
    }
    return false;
  };
  return !matches(scope->second.deny) && matches(scope->second.allow);
}

void open_url(App& app, Invocation& call) {
  auto url = command_arg_string(call, "url");
  if (!url) return call.reject(url.error());
  // The scope is checked before anything is opened, so a refused address never reaches the
  // desktop.
  if (!scope_admits(app.context().capabilities, *url))
    return call.reject("Not allowed to open url " + *url);
  open_uri_and_answer(app, call, *url, "open url");
}

// Returns false for commands it does not know, leaving them to other facilities. open_path and
// reveal_item_in_dir are claimed here but always rejected.
bool handle_opener(App& app, const std::string& command, Invocation& call) {
  if (command == "open_url") {
    open_url(app, call);
  } else if (command == "open_path" || command == "reveal_item_in_dir") {
    call.reject(command + " is not available on this platform");
  } else {
    return false;
  }
  return true;
}

}  // namespace

void register_url_opener(AppBuilder& builder) {
  add_facility(builder, Facility{"opener", nullptr, handle_opener});
}

}  // namespace nerith::shell
