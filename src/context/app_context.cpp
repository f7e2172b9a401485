/*
 * Turns the build-time constants into the AppContext the shell starts from. parse_version checks
 * the version text, content_security_policy assembles the policy with the IPC origin, and
 * build_app_context fills in the window, config, package metadata, default icon, capability tables
 * and asset pointer. It fails only when the version text does not parse. The asset table is stored
 * by address, so the caller's table must outlive the returned context.
 */
#include "context/app_context.h"

#include "context/build_settings.h"
#include "context/default_window_icon.h"

namespace nerith {

// Joins the three numbers with dots, so {1, 4, 0} gives "1.4.0".
std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

namespace {

// Accepts exactly three dot-separated decimal runs and nothing more. "1.2.3" gives 1, 2, 3;
// "01.2.3" gives 1, 2, 3; "1.2" fails at the missing dot after 2; "1..3" fails because the second
// part has no digits; "1.2.3-rc" fails at the final check.
Result<SemanticVersion> parse_version(std::string_view text) {
  SemanticVersion v;
  // The pointers let one loop fill major, minor and patch in turn.
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + unsigned(text[pos++] - '0');
    // A part that starts with a non-digit, or at the end of the text, has no digits and fails
    // here.
    if (pos == start) return make_error("invalid version " + std::string(text));
    *parts[i] = value;
    // Only the first two parts must be followed by a dot; the third is checked against the end
    // instead.
    if (i < 2) {
      if (pos >= text.size() || text[pos] != '.')
        return make_error("invalid version " + std::string(text));
      ++pos;
    }
  }
  // Refuses anything after the patch number, such as a pre-release suffix.
  if (pos != text.size()) return make_error("invalid version " + std::string(text));
  return v;
}

// Directives are separated by "; ", and the build's IPC origin is spliced into connect-src next to
// ipc:, so the page can reach native code through either.
std::string content_security_policy() {
  return "default-src 'self'; "
         "script-src 'self' 'unsafe-eval' 'wasm-unsafe-eval'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' asset: data: blob: https: http:; "
         "font-src 'self' data:; "
         "media-src 'self' asset: blob: data:; "
         "connect-src 'self' ipc: " +
         std::string(build_settings::kIpcOrigin) +
         "; "
         "worker-src 'self' blob:; "
         "object-src 'none'; "
         "frame-src 'none'; "
         "base-uri 'self'; "
         "form-action 'none'";
}

}  // namespace

Result<AppContext> build_app_context(const shell::EmbeddedAssetTable& assets) {
  // The version is parsed before anything is filled in, so a malformed build version returns only
  // the error and no partial context.
  auto version = parse_version(build_settings::kVersion);
  if (!version) return make_error(version.error());

  AppContext context;
  context.config.product_name = std::string(build_settings::kProductName);
  // config.version keeps the raw text, while package.version below holds the parsed numbers.
  context.config.version = std::string(build_settings::kVersion);
  context.config.identifier = std::string(build_settings::kIdentifier);
  // The single window. Its label "main" is the one handle_open_file looks up to raise the window;
  // fields not set here keep the WindowConfig defaults.
  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Nerith";
  main.width = 1200;
  main.height = 800;
  main.min_width = 600;
  main.min_height = 400;
  main.drag_drop_enabled = true;
  main.zoom_hotkeys_enabled = false;
  context.config.windows.push_back(main);
  context.config.content_security_policy = content_security_policy();
  context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"};

  context.package.name = std::string(build_settings::kProductName);
  context.package.version = *version;
  context.package.authors = std::string(build_settings::kAuthors);
  context.package.description = "Nerith \u2014 a lightweight Markdown reader";
  context.package.short_name = "nerith";

  // The icon bytes are copied into the context, which then owns them.
  context.default_window_icon.assign(kDefaultWindowIcon.begin(), kDefaultWindowIcon.end());
  context.capabilities = shell::resolved_capability_tables();
  // Only the address is kept; the table itself is not copied.
  context.assets = &assets;
  return context;
}

}  // namespace nerith
