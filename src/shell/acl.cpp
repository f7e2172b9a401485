/*
 * Decides whether a facility call may proceed. A name in the denied set is refused, and so is one
 * absent from the allowed map. Otherwise only the grants that are local, and whose webview or
 * window patterns match the caller's window label, are kept, and the call fails when none remains.
 * wildcard_match is the "*" matcher used for those patterns.
 */
#include "shell/acl.h"

#include <string>

namespace nerith::shell {

// With "a*c" and "abbc", 'a' matches, '*' records the star, and each mismatch against 'c' moves
// resume forward by one until the final 'c' matches, leaving the pattern consumed.
bool wildcard_match(std::string_view pattern, std::string_view text) {
  // Greedy match with backtracking to the last "*": linear in practice for these short patterns.
  size_t p = 0, t = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const auto& pattern : patterns)
    if (wildcard_match(pattern, label)) return true;
  return false;
}

// Each of our windows holds exactly one web view, which bears the window's label.
bool grant_admits(const CommandGrant& grant, const CallOrigin& origin) {
  // The grant and the calling page must both be local before any pattern is looked at.
  if (!grant.local || !origin.local_page) return false;
  // The window label is tested against both lists, since each window's only web view carries the
  // same label.
  return any_matches(grant.webview_patterns, origin.window_label) ||
         any_matches(grant.window_patterns, origin.window_label);
}

}  // namespace

Result<std::vector<const CommandGrant*>> check_facility_call(const CapabilityTables& tables,
                                                             std::string_view full_name,
                                                             const CallOrigin& origin) {
  const std::string key(full_name);
  auto refused = [&] { return make_error("Command " + key + " not allowed by ACL"); };

  // A denial wins even when the name is also allowed.
  if (tables.denied_commands.contains(key)) return refused();

  auto allowed = tables.allowed_commands.find(key);
  if (allowed == tables.allowed_commands.end()) return refused();
  std::vector<const CommandGrant*> retained;
  for (const auto& grant : allowed->second)
    if (grant_admits(grant, origin)) retained.push_back(&grant);
  if (retained.empty()) return refused();
  // The pointers point into tables and stay valid only while tables lives.
  return retained;
}

}  // namespace nerith::shell
