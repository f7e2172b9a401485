// The tables resolved from capabilities/ when the program is built, against the grant the reader
// is meant to have: key by key, one grant each, and exactly the two global scopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/capabilities.h"

namespace nerith::shell {
namespace {

// One facility's expected commands; short_name becomes the part of each key before the '|'.
struct Group {
  const char* short_name;
  std::vector<const char*> commands;
};

// The granted commands, by facility, each group in byte order.
const std::vector<Group> kExpectedGrant = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
      "version"}},
    {"dialog", {"message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"opener", {"open_path", "open_url", "reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
      "reset", "save", "set", "values"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title"}},
};

// Builds "facility|command" keys in list order, starting with "app|bundle_type". The key-order
// test compares this list with the tables' iteration order, so groups and their commands must stay
// in byte order.
std::vector<std::string> expected_keys() {
  std::vector<std::string> keys;
  for (const auto& group : kExpectedGrant)
    for (const char* command : group.commands)
      keys.push_back(std::string(group.short_name) + "|" + command);
  return keys;
}

TEST(ResolvedTables, HoldExactlyTheGrantedKeysInKeyOrder) {
  const auto tables = resolved_capability_tables();
  std::vector<std::string> actual;
  for (const auto& [key, grants] : tables.allowed_commands) actual.push_back(key);
  const auto expected = expected_keys();
  // The group sizes add up to 7+3+4+9+5+22+3+8+1+1+14+11+4+26 = 118. Asserting the count first
  // flags an added or dropped command in kExpectedGrant before the lists are compared.
  ASSERT_EQ(expected.size(), 118u);
  EXPECT_EQ(actual, expected);
}

// Every key has exactly one grant: the window labelled "main", no web-view pattern, local pages
// only, and no scope of its own.
TEST(ResolvedTables, GiveEachKeyOneLocalGrantForTheMainWindow) {
  for (const auto& [key, grants] : resolved_capability_tables().allowed_commands) {
    SCOPED_TRACE(key);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webview_patterns.empty());
    EXPECT_TRUE(grants[0].local);
    EXPECT_FALSE(grants[0].scope_id.has_value());
  }
}

TEST(ResolvedTables, HaveOnlyTheFileSystemAndOpenerGlobalScopes) {
  const auto tables = resolved_capability_tables();
  // No denials, no per-command scopes and no app manifest; only the two global scopes below.
  EXPECT_TRUE(tables.denied_commands.empty());
  EXPECT_TRUE(tables.command_scopes.empty());
  EXPECT_FALSE(tables.has_app_manifest);

  ASSERT_EQ(tables.global_scopes.size(), 2u);
  // The fs global scope exists but allows and denies nothing.
  const auto& fs = tables.global_scopes.at("fs");
  EXPECT_TRUE(fs.allow.empty());
  EXPECT_TRUE(fs.deny.empty());
  const auto& opener = tables.global_scopes.at("opener");
  // Compared as parsed JSON, so the literal's whitespace does not matter, but the order of the
  // four URL patterns does.
  EXPECT_EQ(Json(opener.allow), Json::parse(R"([{"url": "mailto:*"}, {"url": "tel:*"},
                                               {"url": "http://*"}, {"url": "https://*"}])"));
  EXPECT_TRUE(opener.deny.empty());
}

}  // namespace
}  // namespace nerith::shell
