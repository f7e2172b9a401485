#pragma once
// Everything the shell needs to know about this application, fixed at build time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/capabilities.h"
#include "shell/embedded_assets.h"
#include "shell/result.h"

namespace nerith {

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  bool create = true;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool resizable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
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
  bool csp_modification_allowed = true;
  bool asset_protocol_enabled = true;
  std::string pattern = "brownfield";
  std::vector<std::string> bundle_icons;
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
