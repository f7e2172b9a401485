#pragma once
// Everything the shell needs to know about this application, fixed at build time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/capabilities.h"
#include "shell/embedded_assets.h"
#include "shell/json.h"
#include "shell/result.h"

namespace nerith {

// One window of the application. Keys not set by build_app_context keep the shell's defaults
// below, which the program relies on or which decide what the user sees.
struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  // Inner size in logical pixels.
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  std::optional<int> max_width;
  std::optional<int> max_height;
  // Unset position and no centring: the system places the window.
  bool center = false;
  std::optional<int> x;
  std::optional<int> y;
  bool create = true;
  // Dropped files go to the page as file-drop events instead of being opened by the web view.
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool visible_on_all_workspaces = false;
  // The normal, persistent web-view profile.
  bool incognito = false;
  bool use_https_scheme = false;
  bool browser_extensions_enabled = false;
};

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
  std::string text() const;
};

struct PackageMetadata {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string short_name;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  // The shell adds the script hashes to the policy of every HTML page it serves.
  bool csp_modification_allowed = true;
  // The local-file protocol, for the images that documents show.
  bool asset_protocol_enabled = true;
  // The page talks to native code directly, with no isolation frame between them.
  std::string pattern = "brownfield";
  // The page carries the shell interface code it uses; no global object is injected.
  bool global_page_object = false;
  std::vector<std::string> bundle_icons;
  // Per-facility configuration: empty, so every facility uses its defaults.
  std::map<std::string, Json> plugins;
};

struct AppContext {
  AppConfig config;
  PackageMetadata package;
  std::vector<std::uint8_t> default_window_icon;  // 16 x 16 RGBA, 1,024 bytes
  shell::CapabilityTables capabilities;
  const shell::EmbeddedAssetTable* assets = nullptr;
};

Result<AppContext> build_app_context(const shell::EmbeddedAssetTable& assets);

}  // namespace nerith
